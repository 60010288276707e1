#pragma once
// The fixed message texts of the plan panels and runs (GBK), for the windows and the CLI.

#include <string>

namespace ql::engine::plans::messages {

const std::string &noPlanKind(); // "请选择计划类型！"
const std::string &noStartIssue(); // "请选择要开始计划的期号！"
const std::string &noPositionTicked(); // "请选择一个号码位置进行投注计划！"
const std::string &reportCopied(); // "当前计划已复制到剪辑板！"
const std::string &favouriteKept(); // "公式已收藏完成。"
const std::string &favouriteAlreadyKept(); // "当前公式已收藏过。"

} // namespace ql::engine::plans::messages
