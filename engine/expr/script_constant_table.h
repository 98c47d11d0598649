#pragma once
// The names scripts know for colours, dialog results, message-box flags, font styles,
// frame and alignment bits, band alignments, line styles and picture kinds.

namespace nq {

class TnqVariables;

void LoadScriptConstants(TnqVariables& constants);

} // namespace nq
