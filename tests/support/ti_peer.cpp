// ti_peer.cpp -- the TI file library reading a string variable file.
#include "tests/support/ti_peer.h"

// The library's headers are C: one of them spells the C-only `restrict`.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

PeerStringFile read_with_ti_library(const std::filesystem::path& file)
{
    PeerStringFile peer;
    tifiles_library_init();
    FileContent* content = tifiles_content_create_regular(CALC_NONE);
    // After a failed read the library has already freed part of the content:
    // deleting it then would free twice.
    if (tifiles_file_read_regular(file.c_str(), content) == 0) {
        peer.read = true;
        peer.model = content->model;
        peer.comment = content->comment;
        peer.entries = static_cast<int>(content->num_entries);
        if (content->num_entries > 0) {
            const VarEntry& entry = *content->entries[0];
            peer.name = entry.name;
            peer.type = entry.type;
            peer.data.assign(entry.data, entry.data + entry.size);
        }
        peer.checksum_matches = content->checksum == content->stored_checksum;
        tifiles_content_delete_regular(content);
    }
    tifiles_library_exit();
    return peer;
}
