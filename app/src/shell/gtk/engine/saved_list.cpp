/*
 * Merges a stored server list with the one in its copy, and converts values between the engine's
 * UTF-16LE and UTF-8. The merge compares the lineage marks first, then parses both lists, matches
 * their records by "base" and stores the joined list again as UTF-16LE. It works on items in
 * memory and leaves both inputs as they are.
 */
#include "shell/gtk/engine/saved_list.hpp"

#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "core/utf8.hpp"

namespace zev::shell::gtk {

namespace {

using Json = nlohmann::ordered_json;

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC, for example, becomes E2 82 AC: its top 4 bits, then 6 and 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Low byte first. The unit must be below 0x10000, since higher bits would be lost.
void append_unit(std::string& out, char32_t unit) {
    out += static_cast<char>(unit & 0xff);
    out += static_cast<char>(unit >> 8);
}

// The records of a stored list; none when it is missing or not a JSON array.
Json records(const StoredItems& items) {
    const auto found = items.find(kListKey);
    if (found == items.end()) return Json::array();
    // With exceptions off, broken text parses to a discarded value, which is not an array and so
    // ends as an empty list.
    Json list = Json::parse(utf8_from_stored(found->second), nullptr, false);
    return list.is_array() ? list : Json::array();
}

// Records that are not objects or have no string "base" all give "", so they count as the same
// server when lists are compared.
std::string base_of(const Json& record) {
    const auto base = record.is_object() ? record.find("base") : record.end();
    return base != record.end() && base->is_string() ? base->get<std::string>() : "";
}

std::string mark_of(const StoredItems& items) {
    const auto found = items.find(kLineageKey);
    return found == items.end() ? "" : found->second;
}

}  // namespace

std::optional<StoredItems> recovered_items(const StoredItems& database, const StoredItems& copy) {
    // A copy without a mark was taken before marks were kept: its database is trusted.
    if (mark_of(copy).empty() || mark_of(database) == mark_of(copy)) return std::nullopt;
    const Json own = records(database);
    std::set<std::string> bases;
    for (const Json& record : own)
        bases.insert(base_of(record));
    Json list = Json::array();
    // With A, B, C in the copy and C, D in the database, this keeps A and B, and the joined list
    // becomes A, B, C, D.
    for (const Json& record : records(copy))
        if (!bases.count(base_of(record))) list.push_back(record);
    if (list.empty()) return std::nullopt;
    for (const Json& record : own)
        list.push_back(record);
    StoredItems items = database;
    for (const auto& [key, value] : copy)
        items.emplace(key, value);  // only what the database lacks
    // Set after the loop above, which may have brought in the copy's list unmerged.
    items[kListKey] = stored_from_utf8(list.dump());
    // The result carries no mark, neither the database's own nor one just taken from the copy.
    items.erase(kLineageKey);
    return items;
}

std::string new_lineage_mark() {
    std::random_device random;
    std::string mark;
    // Each digit takes four random bits, so the mark has 64 bits and fills 32 bytes once stored.
    for (int i = 0; i < 16; ++i)
        mark += "0123456789abcdef"[random() & 15];
    return stored_from_utf8(mark);
}

std::string utf8_from_stored(const std::string& stored) {
    std::string text;
    const auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(stored[i]) |
                                     static_cast<unsigned char>(stored[i + 1]) << 8);
    };
    // Two bytes make a unit; an odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < stored.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < stored.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step below skips
            // the second half of the pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        append_utf8(text, c);
    }
    return text;
}

std::string stored_from_utf8(const std::string& text) {
    // Invalid bytes are replaced first, so that the loop steps over well-formed sequences.
    const std::string valid = utf8::replace_invalid(text, "\uFFFD");
    std::string stored;
    for (std::size_t at = 0; at < valid.size();) {
        const std::size_t length = utf8::sequence_length(valid, at);
        const char32_t c = utf8::decode(valid, at, length);
        if (c >= 0x10000) {
            // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
            // lower ten DE00.
            append_unit(stored, 0xD800 + ((c - 0x10000) >> 10));
            append_unit(stored, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            append_unit(stored, c);
        }
        at += length;
    }
    return stored;
}

}  // namespace zev::shell::gtk
