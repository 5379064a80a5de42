// The stepping of the scaled blit and its plain loops, built on the
// unscaled blit's per-pixel rules. Included inside the anonymous namespace of
// each kernel translation unit, after blit_pixel.inl and extend_case.h.

// Walks `count` destination positions over source positions: the error
// starts at `error` (1..step) and loses 65536 per destination position; once
// it is no longer above 0 the source advances, gaining `step` each time,
// until it is above 0 again (or, with StepB, at least 0). Calls
// emit(sourceIndex, first, n) for each run of n positions from `first` that
// show source position sourceIndex (counted from the first one).
template <bool StepB, class Emit>
VORN_PIXEL_INLINE void WalkSteps(int count, int64_t error, int64_t step, Emit&& emit) {
    int at = 0, index = 0;
    for (;;) {
        // A source position covers the destination positions until its
        // error is spent; it covers at least one.
        const int64_t n = error <= 0 ? 1 : (error + 65535) >> 16;
        if (n >= count - at) {
            emit(index, at, count - at);
            return;
        }
        emit(index, at, int(n));
        at += int(n);
        error -= n << 16;
        do {
            ++index;
            error += step;
        } while (StepB ? error < 0 : error <= 0);
    }
}

template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
struct ExtendCase {
    using C = BlitCase<Src, Rule, Graph, Bright, Trans>;
    static constexpr BlitCaseKey kKey{uint8_t(Src), uint8_t(Rule), Graph, Bright, Trans};
    static constexpr bool kStepB = ExtendStepsB(kKey);

    // Transparency of one source sample; with an alpha channel, alpha 0 is
    // skipped in every mode, multiply included.
    VORN_PIXEL_INLINE static bool Skipped(const BlitJob& j, const uint8_t* sp) {
        if constexpr (!Trans) {
            return false;
        } else if constexpr (C::kPalette) {
            return *sp == j.Key;
        } else if constexpr (C::kAlpha) {
            return ((LoadPixel(sp) >> (C::k16 ? 16 : 24)) & 0xFF) == 0;
        } else if constexpr (C::k16) {
            return Load16(sp) == j.Key;
        } else {
            return LoadPixel(sp) == j.Key;
        }
    }

    // The case's rule on one destination pixel, never by pairs.
    VORN_PIXEL_INLINE static void Pixel(const BlitJob& j, uint8_t* dp, const uint8_t* sp,
                                        const uint8_t* gp) {
        if constexpr (C::k16)
            BlitPixel16<Src, Rule, Graph, Bright, Trans>(j, dp, sp, gp);
        else
            BlitPixel<Src, Rule, Graph, Bright, Trans>(j, dp, sp, gp);
    }

    // Calls row(sourceRow, graphRow, firstDestRow, n) for each source row and
    // the n destination rows that show it.
    template <class RowFn>
    VORN_PIXEL_INLINE static void Rows(const ExtendJob& e, RowFn&& row) {
        const BlitJob& j = e.Pixel;
        WalkSteps<kStepB>(j.Height, e.RowError, e.YStep, [&](int index, int first, int n) {
            row(j.Source + index * j.SourcePitch, Graph ? j.Graph + index * j.GraphPitch : nullptr,
                first, n);
        });
    }
};

// One destination pixel at a time: each sample's transparency is tested
// once, then its rule is applied to every destination pixel it covers.
template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
struct ExtendPlainKernel {
    using E = ExtendCase<Src, Rule, Graph, Bright, Trans>;

    VORN_PIXEL_INLINE static void Row(const ExtendJob& e, uint8_t* d, const uint8_t* s,
                                      const uint8_t* g) {
        const BlitJob& j = e.Pixel;
        WalkSteps<E::kStepB>(j.Width, e.ColumnError, e.XStep, [&](int index, int first, int n) {
            const uint8_t* sp = s + index * e.SourceStep;
            if (E::Skipped(j, sp)) return;
            const uint8_t* gp = Graph ? g + index * e.GraphStep : nullptr;
            for (int x = first; x < first + n; ++x) E::Pixel(j, d + E::C::kDestBytes * x, sp, gp);
        });
    }

    static void Run(const ExtendJob& e) {
        E::Rows(e, [&](const uint8_t* s, const uint8_t* g, int first, int n) {
            for (int y = first; y < first + n; ++y) Row(e, e.Pixel.Dest + y * e.Pixel.DestPitch, s, g);
        });
    }
};
