// Places the labels of a picture's marks along one axis so that no two come
// closer than a label's width: each stays as near its mark as that allows.
// Pure computation; main thread.
#pragma once

#include <vector>

// wanted: each label's ideal position, in increasing order. Answers the
// positions, in the same order, every one within [low, high] and at least gap
// from its neighbours; labels already far enough apart keep their places. When
// the range is too short for all of them, they share it evenly.
std::vector<double> spreadLabels(const std::vector<double>& wanted, double gap, double low, double high);
