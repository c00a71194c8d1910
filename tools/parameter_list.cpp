#include "parameter_list.h"

#include <cstdio>

#include "param_text.h"

std::string parameterListing(const VstModule& module) {
    const bool known = module.isLumivox();
    std::string listing = known ? "index  name      unit  display   normalized  value\n"
                                : "index  name      unit  display   normalized\n";
    for (int32_t i = 0; i < module.numParams(); ++i) {
        const float normalized = module.getParameter(i);
        char line[200];
        std::snprintf(line, sizeof line, "%5d  %-8s  %-4s  %-8s  %-10.6g", i, module.parameterName(i).c_str(),
                      module.parameterLabel(i).c_str(), module.parameterDisplay(i).c_str(),
                      static_cast<double>(normalized));
        listing += line;
        // Lumivox's own texts: a menu's entry, where VST 2.4 shows its position.
        if (known && isParamIndex(i)) {
            const ParamEntry& row = paramRow(i);
            listing += std::string("  ") + param_text::valueText(row, plainFromNormalized(row, normalized)).c_str();
        }
        while (!listing.empty() && listing.back() == ' ') {
            listing.pop_back();
        }
        listing += '\n';
    }
    return listing;
}
