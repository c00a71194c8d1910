// On Windows the editor's bitmaps are the module's BITMAP resources
// (bitmaps.rc), which the kit reads through the module handle: there is
// nothing to register. UI thread.
#include "embedded_bitmaps.h"

void registerEditorBitmaps() {}
