// build_files.cpp -- what MKLVL.BAT needs: NAME.TMP, NAME.000 upward, and itself.
#include "level/build_files.h"

#include <cstdio>

namespace {

// A failure says which of the save's files it met. The folder is synced once
// for all of them, by the caller.
Result<void> write_named(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // Each file gets its own safe write but no sync of the folder.
    SafeWriteOptions options;
    options.sync_folder = false;
    Result<void> result = write_file_safely(path, bytes, options);
    // The path goes in front of the reason, as in "L.003: No space left on device".
    if (!result)
        return with_prefix(path + ": ", result.error());
    return result;
}

}  // namespace

// The two prefix bytes come first, and write_level_head appends the head after them.
Bytes encode_build_header(const Level& level)
{
    Bytes out(std::begin(BUILD_HEADER_PREFIX), std::end(BUILD_HEADER_PREFIX));
    write_level_head(out, level);
    return out;
}

std::string stage_file_name(std::string_view name, int stage)
{
    char extension[8];
    // Stage 3 gives ".003" and stage 19 gives ".019".
    std::snprintf(extension, sizeof extension, ".0%02d", stage);
    return std::string(name) + extension;
}

std::string build_batch_text(std::string_view name_view)
{
    const std::string name(name_view);
    std::string text;
    text += "KZ.EXE " + name + ".KZ " + name + ".0??\r\n";
    // COPY /B joins NAME.TMP and NAME.KZ byte for byte into NAME.BIN.
    text += "COPY /B " + name + ".TMP+" + name + ".KZ /B " + name + ".BIN\r\n";
    text += "VARPACK " + name + ".BIN 86 Skyvane level file\r\n";
    text += "DEL " + name + ".0??\r\n";
    text += "DEL " + name + ".TMP\r\n";
    text += "DEL " + name + ".BIN\r\n";
    text += "DEL " + name + ".KZ\r\n";
    return text;
}

Result<void> write_build_inputs(const Level& level, std::string_view name)
{
    Result<void> result = write_named(std::string(name) + BUILD_HEADER_EXTENSION, encode_build_header(level));
    Bytes record;
    // The loop checks result before each stage, so the first failed write stops every later stage
    // file.
    for (int s = 0; result.ok() && s < level.stage_count; ++s) {
        record.clear();
        write_stage_record(record, level, s);
        result = write_named(stage_file_name(name, s), record);
    }
    sync_folder_of(std::string(name));  // the files written, whatever came after
    return result;
}

Result<void> write_build_batch(std::string_view name)
{
    const std::string text = build_batch_text(name);
    Result<void> result =
        write_named(BUILD_BATCH_PATH, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // The folder is synced even when the write failed.
    sync_folder_of(BUILD_BATCH_PATH);
    return result;
}
