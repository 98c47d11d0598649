#pragma once
// The application object the window tests need (widgets, not only drawing), made once
// for the whole process with the shipped font configuration, as the applications make
// theirs. A test program that links it has it before its first test runs.

void ensureWidgetApplication();
