#include "parameter_list.h"

#include <cstdio>

std::string parameterListing(const VstModule& module) {
    std::string listing = "index  name      unit  display   normalized\n";
    for (int32_t i = 0; i < module.numParams(); ++i) {
        char line[160];
        std::snprintf(line, sizeof line, "%5d  %-8s  %-4s  %-8s  %.6g\n", i, module.parameterName(i).c_str(),
                      module.parameterLabel(i).c_str(), module.parameterDisplay(i).c_str(),
                      static_cast<double>(module.getParameter(i)));
        listing += line;
    }
    return listing;
}
