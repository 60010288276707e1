/*
 * Defines every message accessor with one macro. Each accessor returns a reference to its own
 * function-local static, which is converted from the UTF-8 literal to GBK on the first call and
 * shared by every later call.
 */
#include "plans/planmessages.h"

#include "text/gbk.h"

namespace ql::engine::plans::messages {

// The macro is undefined right after the list, so its name does not reach past this file.
#define QL_MESSAGE(name, utf8)                                                                                         \
    const std::string &name()                                                                                          \
    {                                                                                                                  \
        static const std::string text = ql::engine::text::gbk(utf8);                                                   \
        return text;                                                                                                   \
    }

QL_MESSAGE(noPlanKind, "请选择计划类型！")
QL_MESSAGE(noStartIssue, "请选择要开始计划的期号！")
QL_MESSAGE(noPositionTicked, "请选择一个号码位置进行投注计划！")
QL_MESSAGE(reportCopied, "当前计划已复制到剪辑板！")
QL_MESSAGE(favouriteKept, "公式已收藏完成。")
QL_MESSAGE(favouriteAlreadyKept, "当前公式已收藏过。")
QL_MESSAGE(cannotMiss, "计划包含全部号码，必中，准确率无意义")
QL_MESSAGE(formulaNeverEvaluates, "公式无法计算，计划不随开奖变化")

#undef QL_MESSAGE

} // namespace ql::engine::plans::messages
