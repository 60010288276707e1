#pragma once

#include "draws/drawtable.h"

class QComboBox;

namespace ql::ui {

// The start-issue conversion on a selector combo box: "最近20期" and the like become the
// issue that many draws back (empty with too few draws); any other text stays.
void resolveSelector(QComboBox *selector, const engine::draws::DrawTable &table);

}  // namespace ql::ui
