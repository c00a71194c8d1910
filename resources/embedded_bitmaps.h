// Puts the editor's bitmaps 129 to 133 into the kit's resource registry.
// UI thread; calling it again changes nothing.
#pragma once

void registerEditorBitmaps();
