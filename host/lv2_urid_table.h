// The URID map an LV2 host gives a plug-in: one number for each URI, counted
// from 1 as URIs first arrive. For test and benchmark hosts that drive the
// plug-in directly; not thread-safe, so map before the audio starts.
#pragma once

#include <lv2/urid/urid.h>

#include <map>
#include <string>

class UridTable {
public:
    UridTable() : mapping{this, &UridTable::mapUri} {}
    UridTable(const UridTable&) = delete;
    UridTable& operator=(const UridTable&) = delete;

    [[nodiscard]] const LV2_URID_Map& map() const { return mapping; }
    // The data of a host's urid:map feature.
    [[nodiscard]] LV2_URID_Map* featureData() { return &mapping; }
    LV2_URID operator()(const char* uri) { return mapUri(this, uri); }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& ids = static_cast<UridTable*>(handle)->ids;
        return ids.try_emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
    }
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map mapping;
};
