#pragma once
// The designer's files: templates (.nqf), dictionaries (.nqd: the byte 24, then the
// dictionary section) and template gallery entries (.nqt: a description, the offset of
// the template, an optional icon, then the template without its version byte). Every
// file is written whole or not at all. File names are GBK, as the file dialogs answer
// and the caption and messages show them; they become the file system's names only
// where a file is opened.

#include "engine/core/gbk_text.h"

#include <optional>
#include <string>

namespace nq {

class TnqReport;

inline constexpr const char* kUntitled = "Untitled";

enum class DesignFileKind { Template, Gallery, Dictionary, Other };

// By the extension, ignoring case.
DesignFileKind designFileKind(const std::string& path);
// `path` with its extension (if any) replaced by `extension` (with the dot).
std::string withExtension(const std::string& path, const std::string& extension);

void saveTemplateFile(TnqReport& report, const std::string& path);
// Replaces the report by the template of the file, which becomes the report's file name;
// throws nq::Error naming the file when it cannot be read.
void openTemplateFile(TnqReport& report, const std::string& path);

void saveDictionaryFile(TnqReport& report, const std::string& path);
// Replaces the report's variables, field aliases and band data-source aliases; throws
// nq::Error naming the file when it is no dictionary.
void loadDictionaryFile(TnqReport& report, const std::string& path);

struct GalleryEntry {
    StringList Description;
    std::optional<std::string> Icon; // a bitmap file image
    std::string Template;            // the template stream, version byte included
};
void saveGalleryEntry(TnqReport& report, const std::string& path, const StringList& description,
                      const std::optional<std::string>& icon);
// Throws nq::Error naming the file when it is damaged.
GalleryEntry readGalleryEntry(const std::string& path);
// Loads the entry's template into the report; the report keeps no file name.
void loadGalleryTemplate(TnqReport& report, const std::string& path);

// "保存变动 到 NAME?": the question on leaving a modified template.
std::string saveChangesQuestion(const std::string& fileName);

} // namespace nq
