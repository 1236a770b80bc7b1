// The two calls around every filter that changes the active layer's pixels:
// the first keeps for undo the part the filter may change, the second tidies
// the layer's tiles and tells the layer, the document and the view that this
// part changed. The filter runs in between on the layer's tiles and takes no
// part in undo or notification. The part is the whole layer, or with a
// selection in use the tiles the selection touches (in layer coordinates, not
// cut to the layer); both calls work it out alike, so the selection must not
// change in between. Only 32-, 8- and 1-bit layers take part: on any other
// kind a filter leaves no record and no notification. User-interface thread,
// under the document lock; neither call looks at the event lock.
#pragma once

#include <string>

namespace neet {

class CMangaEvent;

// Pushes one undo record under label (none when the part is empty).
void EventFilterBefore(CMangaEvent* event, std::string label);
// Every tile the filter made one colour becomes flat; then the notification.
void EventFilterAfter(CMangaEvent* event);

}  // namespace neet
