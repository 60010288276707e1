#pragma once
// The one place where engine texts (GBK bytes) meet QString.

#include <QString>

#include <string>
#include <string_view>

namespace ql::ui {

QString fromGbk(std::string_view gbk);
// Characters GBK cannot hold become "?" (a user typing one into a formula gets that back).
std::string toGbk(const QString &text);

} // namespace ql::ui
