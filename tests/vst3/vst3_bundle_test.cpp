// The bundle as a host finds it before loading anything: the module file
// named after the bundle, and moduleinfo.json, which must say what the
// loaded factory says.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "vst3_host.h"

namespace {

std::string field(const std::string& key, const std::string& value) {
    return "\"" + key + "\": \"" + value + "\"";
}

TEST(Vst3Bundle, ModuleInfoSaysWhatTheLoadedFactorySays) {
    std::ifstream file(std::string(LUMIVOX_VST3_BUNDLE_DIR) +
                       "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    const std::string json = text.str();

    Vst3Host host(LUMIVOX_VST3_BUNDLE_DIR);
    ASSERT_TRUE(host.ok()) << host.error();
    void* factory2 = nullptr;
    v3_plugin_factory** factory = host.factory();
    ASSERT_EQ(v3_cpp_obj_query_interface(factory, v3_plugin_factory_2_iid,
                                         reinterpret_cast<v3_plugin_factory_2***>(&factory2)),
              V3_OK);
    auto** second = static_cast<v3_plugin_factory_2**>(factory2);
    v3_class_info_2 info{};
    ASSERT_EQ(v3_cpp_obj(second)->get_class_info_2(second, 0, &info), V3_OK);
    v3_factory_info factoryInfo{};
    ASSERT_EQ(v3_cpp_obj(factory)->get_factory_info(factory, &factoryInfo), V3_OK);
    EXPECT_EQ(v3_cpp_obj(factory)->num_classes(factory), 1);

    std::string cid;
    for (const uint8_t byte : info.class_id) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02X", byte);
        cid += hex;
    }
    for (const std::string& expected :
         {field("CID", cid), field("Name", info.name), field("Category", info.category),
          field("Vendor", info.vendor), field("Version", info.version),
          field("SDKVersion", info.sdk_version), field("URL", factoryInfo.url)}) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(std::string(info.sub_categories), "Instrument|Synth");
    EXPECT_NE(json.find("\"Sub Categories\": [\"Instrument\", \"Synth\"]"), std::string::npos);
}

TEST(Vst3Bundle, TheModuleCarriesTheBundlesName) {
    EXPECT_EQ(vst3ModulePath("/any/where/Lumivox.vst3"),
              "/any/where/Lumivox.vst3/Contents/x86_64-linux/Lumivox.so");
    std::ifstream module(vst3ModulePath(LUMIVOX_VST3_BUNDLE_DIR));
    EXPECT_TRUE(module.good());
}

}  // namespace
