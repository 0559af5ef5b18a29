// The chooser's saved-server list as the engine stores it (JSON in UTF-16LE under
// `zev-servidores`), and what to do when a database lost servers that its copy holds.
//
// Only the chooser page writes the list, and a removal by the operator ("REMOVER") writes it
// shorter. A database can also lose servers without the operator: when the engine starts on a
// new, empty storage (a lost salt, a folder a file-system check removed, a database it could not
// open) and the page saves the next server into it. To tell the two apart, every database that
// the copy is taken from carries a lineage mark, an item of the app's own that the page never
// reads; a database without the copy's mark is not the one the operator edited, and the servers
// it lacks come back from the copy.
#pragma once

#include <optional>
#include <string>

#include "shell/gtk/engine/chooser_storage.hpp"

namespace zev::shell::gtk {

inline constexpr const char* kListKey = "zev-servidores";
inline constexpr const char* kLineageKey = "zev-linhagem";

// The items with the copy's servers that `database` lost put back ahead of its own, when the
// database does not carry the copy's lineage mark and lacks servers of the copy; nullopt
// otherwise. Other items of the database stay; those it lacks come from the copy.
std::optional<StoredItems> recovered_items(const StoredItems& database, const StoredItems& copy);

// A new lineage mark, as the engine would store it.
std::string new_lineage_mark();

// UTF-16LE (as the engine stores values) to UTF-8 and back; unpaired surrogates become U+FFFD.
std::string utf8_from_stored(const std::string& stored);
std::string stored_from_utf8(const std::string& text);

}  // namespace zev::shell::gtk
