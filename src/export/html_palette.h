// The page's colours. Categories use Okabe and Ito's set, which readers with
// any common colour-vision deficiency tell apart; the connect rates are
// ordered, so they use a ramp (viridis) whose lightness rises with the rate
// and keeps its order when printed in grey.
#pragma once

#include <array>
#include <cstddef>

namespace html {

inline constexpr const char* kInk = "#000000";
inline constexpr const char* kGrid = "#d0d0d0";

inline constexpr std::array<const char*, 7> kCategoryColours = {
    "#0072B2",  // blue
    "#E69F00",  // orange
    "#009E73",  // bluish green
    "#CC79A7",  // reddish purple
    "#56B4E9",  // sky blue
    "#D55E00",  // vermilion
    "#F0E442",  // yellow
};

inline constexpr std::array<const char*, 12> kRampColours = {
    "#440154", "#482173", "#433E85", "#38598C", "#2D708E", "#25858E",
    "#1E9B8A", "#2BB07F", "#51C56A", "#85D54A", "#C2DF23", "#FDE725",
};

// The colour of category i; past the set the colours come round again.
inline const char* category_colour(std::size_t i) { return kCategoryColours[i % kCategoryColours.size()]; }

}  // namespace html
