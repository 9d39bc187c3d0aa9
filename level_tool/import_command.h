// import_command.h -- `skyvane-level import`: a Tiled map back as a level,
// saved as F2 saves it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "level/result.h"

struct ImportedMap {
    std::vector<std::string> skipped;  // "MAP: skipped the object layer 'things'"
    std::string line;                  // what was written: "MAP: CASTLE.OBJ, CASTLE.TMP, ..."
};

// Reads the map (TMX or JSON by its name, tilesets from its folder), and
// saves its level into the working folder under name, else under the map
// file's name, as F2 does: NAME.OBJ, NAME.TMP, NAME.0nn and MKLVL.BAT,
// through the same safe writing. A refusal writes nothing; its why names the
// map ("MAP: layer 'stage 2', column 5, row 3: ...").
Result<ImportedMap> import_map(const std::string& map_path, const std::optional<std::string>& name);
