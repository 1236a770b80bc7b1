// The runner of the single-pixel tables of the blend kernels: one source pixel
// blended onto one destination pixel through the kernel a record picks.
#pragma once

#include "engine/image/blt.h"

namespace kvtest {

template <class P>
using Raw = decltype(P::value);

// The destination's value after the record's kernel ran on it with the
// source pixel; every field of the record counts.
template <class D, class S>
Raw<D> BltPixel(const neet::CBltInfo<D>& info, Raw<D> dst, Raw<S> src) {
    D d(dst);
    const S s(src);
    neet::Blt(&info, &s, 0, &d, 0, 1);
    return d.value;
}

// The same with a record of that code and opacity, and of that paint colour
// (the colour coverage sources paint) when one is given.
template <class D, class S>
Raw<D> BltPixel(neet::TBltType type, neet::TOpacity<D> opacity, Raw<D> dst, Raw<S> src) {
    neet::CBltInfo<D> info;
    info.type = type;
    info.opacity = opacity;
    return BltPixel<D, S>(info, dst, src);
}
template <class D, class S>
Raw<D> BltPixel(neet::TBltType type, neet::TOpacity<D> opacity, Raw<D> color, Raw<D> dst, Raw<S> src) {
    neet::CBltInfo<D> info;
    info.type = type;
    info.opacity = opacity;
    info.color = D(color);
    return BltPixel<D, S>(info, dst, src);
}

}  // namespace kvtest
