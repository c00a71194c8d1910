// Writes the bundle's Contents/Resources/moduleinfo.json, the description of
// the module's factory that hosts may read without loading it, from the same
// constants the factory reports. Run once by the build.
//
//   lumivox_vst3_moduleinfo VERSION FILE
#include <cstdio>
#include <string>

#include "identity.h"
#include "vst3_identity.h"

namespace {

std::string classId() {
    std::string text;
    for (const uint32_t word : vst3_identity::kClassWords) {
        char part[9];
        std::snprintf(part, sizeof(part), "%08X", static_cast<unsigned>(word));
        text += part;
    }
    return text;
}

std::string subCategories() {
    std::string list;
    std::string current;
    for (const char* c = vst3_identity::kSubCategories;; ++c) {
        if (*c == '|' || *c == '\0') {
            list += (list.empty() ? "\"" : ", \"") + current + "\"";
            current.clear();
            if (*c == '\0') {
                break;
            }
        } else {
            current += *c;
        }
    }
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VERSION FILE\n", argv[0]);
        return 2;
    }
    const std::string version = argv[1];
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(file,
                 "{\n"
                 "  \"Name\": \"%s\",\n"
                 "  \"Version\": \"%s\",\n"
                 "  \"Factory Info\": {\n"
                 "    \"Vendor\": \"%s\",\n"
                 "    \"URL\": \"%s\",\n"
                 "    \"E-Mail\": \"\",\n"
                 "    \"Flags\": {\n"
                 "      \"Unicode\": true,\n"
                 "      \"Classes Discardable\": false,\n"
                 "      \"Component Non Discardable\": false\n"
                 "    }\n"
                 "  },\n"
                 "  \"Compatibility\": [],\n"
                 "  \"Classes\": [\n"
                 "    {\n"
                 "      \"CID\": \"%s\",\n"
                 "      \"Category\": \"%s\",\n"
                 "      \"Name\": \"%s\",\n"
                 "      \"Vendor\": \"%s\",\n"
                 "      \"Version\": \"%s\",\n"
                 "      \"SDKVersion\": \"%s\",\n"
                 "      \"Sub Categories\": [%s],\n"
                 "      \"Class Flags\": 0,\n"
                 "      \"Cardinality\": %d,\n"
                 "      \"Snapshots\": []\n"
                 "    }\n"
                 "  ]\n"
                 "}\n",
                 identity::kEffectName, version.c_str(), identity::kVendorName, vst3_identity::kUrl,
                 classId().c_str(), vst3_identity::kCategory, identity::kEffectName,
                 identity::kVendorName, version.c_str(), vst3_identity::kSdkVersion,
                 subCategories().c_str(), static_cast<int>(vst3_identity::kManyInstances));
    return std::fclose(file) == 0 ? 0 : 1;
}
