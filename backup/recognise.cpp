/*
 * Recognising backup texts (see recognise.h).
 */
#include "backup/recognise.h"

#include "core/xml.h"

#include <algorithm>

namespace backup {

namespace {

// Looks at direct children only, not deeper levels; an element that is present but has no text, or
// empty text, doesn't count.
bool has_child_with_text(const core::xml::XmlNode& node, std::string_view name) {
    return std::any_of(node.child.begin(), node.child.end(), [name](const core::xml::XmlNode& child) {
        return child.name == name && child.value && !child.value->empty();
    });
}

} // namespace

// The full-backup test comes first, so a text that would pass both tests is reported as backup and
// is never repaired or parsed here.
BackupKind recognise_backup(std::string_view text) {
    if (passes_backup_check(text))
        return BackupKind::backup;
    const core::xml::XmlParser parser = core::xml::newParser();
    const auto legacy = parser.ParseXmlText(core::xml::XmlParser::repair_legacy_backup(text));
    // Both values must be filled in: a cyclelength without a cyclefixed gives none, as does a
    // parse without a result.
    if (legacy && has_child_with_text(*legacy, "cyclefixed") && has_child_with_text(*legacy, "cyclelength"))
        return BackupKind::legacy;
    return BackupKind::none;
}

} // namespace backup
