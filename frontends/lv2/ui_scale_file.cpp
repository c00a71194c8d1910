// The scale the plug-in loaded, as the UI learns of it: the plug-in
// announces the file's path, and the UI reads the file's description line
// for the editor. UI thread, where reading a file is allowed.
#include <algorithm>
#include <fstream>

#include <lv2/atom/util.h>

#include "scala_files.h"
#include "ui_controls.h"

void Lv2UiControls::takeFileReport(const LV2_Atom_Object& object) {
    const LV2_Atom* property = nullptr;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(&object, patchProperty, &property, patchValue, &value, 0);
    if (property == nullptr || value == nullptr || property->type != atomUrid ||
        value->type != atomPath || value->size == 0 ||
        reinterpret_cast<const LV2_Atom_URID*>(property)->body != scaleFile) {
        return;
    }
    const auto* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
    if (text[value->size - 1] != '\0') {
        return;
    }
    std::ifstream in(text, std::ios::binary);
    std::string scale(scala::kMaxScaleBytes, '\0');
    in.read(scale.data(), static_cast<std::streamsize>(scale.size()));
    scale.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    // The plug-in loaded the file; one changed since reads as no line.
    const scala::Read<scala::Scale> read = scala::readScale(scale);
    description = read.value ? read.value->description : std::string{};
    ++descriptionChanges;
}
