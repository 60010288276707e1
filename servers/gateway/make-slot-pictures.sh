#!/usr/bin/env bash
# Draws the ad slot pictures of the bundled site (site/ads/slotNN.gif, 88 x 31 like the
# program's vacant-slot picture) with ImageMagick and the WenQuanYi Micro Hei font. The
# captions follow the slots seeded in seed.cpp. Run by hand when they change.
set -euo pipefail
cd "$(dirname "$0")/site/ads"
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
captions=(倍投计算器 青鸾计划网 新手指南 购彩平台 广告招租 信息发布 定胆计划 杀胆计划 公式搜索 走势图表
  号码缩水 冷热统计 QQ群发 开奖直播 推荐广告 软件下载 版本更新 客服中心 合作联系 会员专区 技术交流 使用帮助
  理性购彩 广告支持)
colours=("#1f6fb2 #0b3d6b" "#c0392b #6e1a12" "#1e8449 #0b4a24" "#d68910 #7e4f05" "#7d3c98 #3f1a50"
  "#117a8b #06404a")
for i in "${!captions[@]}"; do
  n=$(printf '%02d' $((i + 1)))
  read -r top bottom <<<"${colours[$((i % ${#colours[@]}))]}"
  convert -size 88x31 "gradient:${top}-${bottom}" \
    -fill none -stroke '#ffffff' -strokewidth 1 -draw 'rectangle 1,1 86,29' \
    -stroke none -font "$font" -pointsize 13 -gravity center \
    -fill '#00000080' -annotate +1+1 "${captions[$i]}" \
    -fill '#ffffff' -annotate +0+0 "${captions[$i]}" \
    -colors 32 +dither "slot${n}.gif"
done
