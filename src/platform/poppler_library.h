#pragma once

namespace zavik {

// Readies the PDF library before a document is opened: its complaints about damaged documents are
// silenced (they are common among user files and only noise here), and its process-wide tables are kept
// for the life of the process. The library builds those tables (font configuration, encodings) for the
// first open document and frees them with the last, so without this every document opened on its own
// pays for building them again: most of the time a scan spends on a small PDF. Thread-safe.
void preparePopplerLibrary();

} // namespace zavik
