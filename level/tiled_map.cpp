// tiled_map.cpp -- small helpers of the map model.
#include "level/tiled_map.h"

#include <cstdio>

const MapProperty* find_property(const MapProperties& properties, const std::string& name)
{
    // A linear search: with duplicate names the first property wins, and null means there is none.
    for (const MapProperty& property : properties)
        if (property.name == name)
            return &property;
    return nullptr;
}

const char* layer_kind_name(LayerKind kind)
{
    switch (kind) {
    case LayerKind::tiles: return "tile";
    case LayerKind::objects: return "object";
    case LayerKind::image: return "image";
    case LayerKind::group: return "group";
    }
    // Reached only for a value outside the four enumerators.
    return "unknown";
}

std::string colour_text(int red, int green, int blue)
{
    char text[8];
    // Each component is masked to its low byte, so 300 writes "2c"; eight characters hold
    // "#rrggbb" and the terminator.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red & 0xFF, green & 0xFF, blue & 0xFF);
    return text;
}
