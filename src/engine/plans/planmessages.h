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
// The flags of figures that mean nothing: a plan every draw verifies, a formula that
// evaluates for no draw.
const std::string &cannotMiss(); // "计划包含全部号码，必中，准确率无意义"
const std::string &formulaNeverEvaluates(); // "公式无法计算，计划不随开奖变化"

} // namespace ql::engine::plans::messages
