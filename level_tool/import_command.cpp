/*
 * Turns a Tiled map file into a saved level and the build files made from it. It returns the line
 * that lists what was written, together with notes on map content that was skipped. The name is
 * checked before the map is read, so a bad name fails without touching any file.
 */
#include "level_tool/import_command.h"

#include <filesystem>

#include "level/build_files.h"
#include "level/project_file.h"
#include "level/tiled_level.h"
#include "level/tiled_map_file.h"

Result<ImportedMap> import_map(const std::string& map_path, const std::optional<std::string>& name)
{
    // Without a name given, the level takes the map's file name less its last extension:
    // "maps/castle.tmx" gives "castle".
    const std::string level_name = name.value_or(std::filesystem::path(map_path).stem().string());
    const std::string prefix = map_path + ": ";
    if (!is_safe_level_name(level_name))
        return Error{ErrorCode::BadName,
                     prefix + "the level name '" + level_name + "' is not " + NAME_RULE + "; give one with -o NAME"};

    const Result<TiledMap> read = read_map_file(map_path);
    if (!read)
        return with_prefix(prefix, read.error());
    const Result<LevelOfMap> converted = level_of_map(*read, tileset_files_of(map_path));
    if (!converted)
        return with_prefix(prefix, converted.error());

    ImportedMap imported;
    // The skipped notes get the map path in front too; on a failed save they are dropped and only
    // the error is returned.
    for (const std::string& line : converted->skipped)
        imported.skipped.push_back(prefix + line);
    const Result<void> saved = save_level_as(converted->level, level_name);
    if (!saved)
        return with_prefix(prefix + "cannot save the level: ", saved.error());
    const int stages = converted->level.stage_count;
    // For three stages the line names stage files 0 to 2; a single stage names only stage file 0.
    imported.line = map_path + ": " + level_name + PROJECT_EXTENSION + ", " + level_name + BUILD_HEADER_EXTENSION +
                    ", " + stage_file_name(level_name, 0) +
                    (stages > 1 ? " to " + stage_file_name(level_name, stages - 1) : std::string()) + " and " +
                    BUILD_BATCH_PATH;
    return imported;
}
