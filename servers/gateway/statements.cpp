#include "statements.h"

#include <array>

namespace ql::gateway {
namespace {

constexpr std::array<ShapeInfo, engine::gateway::kShapeCount> kShapes = {{
    {Shape::ConfigByVersion, Path::Primary, Access::Query, "config-by-version"},
    {Shape::ConfigById, Path::Primary, Access::Query, "config-by-id"},
    {Shape::ConfigInfoByVersion, Path::Primary, Access::Query, "config-info-by-version"},
    {Shape::PinnedPosts, Path::Primary, Access::Query, "pinned-posts"},
    {Shape::RecentPosts, Path::Primary, Access::Query, "recent-posts"},
    {Shape::PostById, Path::Primary, Access::Query, "post-by-id"},
    {Shape::CountView, Path::Primary, Access::Execute, "count-view"},
    {Shape::InsertPost, Path::Primary, Access::Execute, "insert-post"},
    {Shape::InsertSiteCopy, Path::Secondary, Access::Execute, "insert-site-copy"},
}};

} // namespace

const ShapeInfo &shapeInfo(Shape shape)
{
    for (const auto &info : kShapes)
        if (info.shape == shape)
            return info;
    return kShapes.front();
}

std::optional<Statement> matchStatement(std::string_view sql)
{
    for (const Shape shape : engine::gateway::allShapes()) {
        if (auto values = engine::gateway::matchShape(shape, sql))
            return Statement {shape, std::move(*values)};
    }
    return std::nullopt;
}

} // namespace ql::gateway
