#pragma once
// The application object the Qt drawing tests need, made once with the shipped font
// configuration, as the applications make theirs.

void ensureGuiApplication();
