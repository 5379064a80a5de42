// The vector loops of the scaled blit. Each source row is first resampled
// into a row of destination width (one sample per destination pixel, as the
// columns step), then drawn by the unscaled blit's vector rule on every
// destination row that shows it, with one transparency decision for them
// all. Opaque copies resample straight into the destination and copy the row
// down. At twice the size (display scale 2), not mirrored, the 32-bit loops
// read the source itself and double each pixel in the registers. Included
// inside the anonymous namespace after blit_vector.inl and extend_pixel.inl.

// The source column each destination column shows, counted from the first:
// the same on every row, so walked once a draw rather than once a row.
template <bool StepB>
struct ColumnTable {
    static constexpr int kStackWidth = 1024;
    int32_t stack[kStackWidth];
    std::unique_ptr<int32_t[]> heap;
    const int32_t* index = stack;

    explicit ColumnTable(const ExtendJob& e) {
        const int width = e.Pixel.Width;
        int32_t* out = stack;
        if (width > kStackWidth) {
            heap = std::make_unique<int32_t[]>(size_t(width));
            out = heap.get();
        }
        index = out;
        WalkSteps<StepB>(width, e.ColumnError, e.XStep, [&](int source, int first, int n) {
            for (int x = first; x < first + n; ++x) out[x] = source;
        });
    }
};

// Pixels of `from` repeated as the columns step, into out[0..width).
template <int Bytes, bool StepB>
VORN_VEC_INLINE void Resample(const ExtendJob& e, const ColumnTable<StepB>& columns, const uint8_t* from,
                              ptrdiff_t step, uint8_t* out) {
    const int width = e.Pixel.Width;
    if constexpr (Bytes == 4) {
        // Twice the size, not mirrored: the frame-by-frame case at display
        // scale 2. The first sample may be cut to one column by the clip.
        if (e.XStep == 2 * 65536 && step == 4) {
            int x = 0;
            if (e.ColumnError == 65536) {
                __builtin_memcpy(out, from, 4);
                from += 4;
                x = 1;
            }
            const int first = x;
            for (; x + 2 * Ops::N <= width; x += 2 * Ops::N) {
                typename Ops::V lo, hi;
                Ops::Double(Ops::Load(from + 2 * (x - first)), &lo, &hi);
                Ops::Store(out + 4 * x, lo);
                Ops::Store(out + 4 * (x + Ops::N), hi);
            }
            for (; x < width; ++x) __builtin_memcpy(out + 4 * x, from + 4 * ((x - first) >> 1), 4);
            return;
        }
    }
    const int32_t* index = columns.index;
    for (int x = 0; x < width; ++x) __builtin_memcpy(out + Bytes * x, from + index[x] * step, Bytes);
}

template <int Src, int Rule, bool Graph, bool Bright, bool Trans>
struct ExtendVectorKernel {
    using E = ExtendCase<Src, Rule, Graph, Bright, Trans>;
    using C = typename E::C;
    static constexpr int kBytes = C::kSourceBytes;
    // Resampled rows of this many pixels fit on the stack.
    static constexpr int kStackWidth = 1024;
    // Whole pixels copied as they are: resampled straight into the
    // destination.
    static constexpr bool kDirect = C::kRowCopy;
    // The 565 pairs are not formed here, and alpha 0 skips in the multiply
    // unlike the unscaled loops: both for the plain loop.
    static constexpr bool kPlainOnly = C::kPairs || (Rule == kRuleMul && C::kAlpha && Trans);

    // `width` pixels (a multiple of N) of a resampled row, or of a source row
    // doubled, onto n destination rows; the values in registers, since every
    // store of a byte may alias what memory holds.
    template <bool Doubled>
    static void Chunks(const VecConsts& c, uint8_t* d, ptrdiff_t pitch, int n, const uint8_t* s,
                       const uint8_t* g, int width) {
        constexpr int kStep = Doubled ? 4 * Ops::N / 2 : kBytes * Ops::N;
        for (int x = 0; x < width; x += Ops::N, s += kStep)
            VectorKernel<Src, Rule, Graph, Bright, Trans>::template Chunk<Doubled, true>(
                c, d + 4 * x, s, g + x, n, pitch);
    }

    // The keyed copy at twice the size, the tiles' and characters' draw:
    // 2N destination pixels per N source pixels, one key test for them all.
    static constexpr bool kKeyedCopy =
        Rule == kRuleCopy && !Graph && !Bright && Trans && !C::kPalette && !C::kAlpha;
    static void KeyedCopy2x(const VecConsts& c, uint8_t* d, ptrdiff_t pitch, int n,
                            const uint8_t* s, int width) {
        using V = typename Ops::V;
        constexpr int N = Ops::N;
        for (int x = 0; x < width; x += 2 * N, s += 4 * N) {
            const V sv = Ops::Load(s), skip = Ops::Cmpeq32(sv, c.key);
            const unsigned m = Ops::MoveMask(skip);
            if (m == Ops::kAll) continue;
            V lo, hi, skipLo, skipHi;
            Ops::Double(sv, &lo, &hi);
            uint8_t* p = d + 4 * x;
            if (m == 0) {
                for (int y = 0; y < n; ++y, p += pitch) {
                    Ops::Store(p, lo);
                    Ops::Store(p + 4 * N, hi);
                }
                continue;
            }
            Ops::Double(skip, &skipLo, &skipHi);
            for (int y = 0; y < n; ++y, p += pitch) {
                Ops::Store(p, Ops::Select(skipLo, Ops::Load(p), lo));
                Ops::Store(p + 4 * N, Ops::Select(skipHi, Ops::Load(p + 4 * N), hi));
            }
        }
    }

    static void Run(const ExtendJob& e) {
        if constexpr (kPlainOnly)
            ExtendPlainKernel<Src, Rule, Graph, Bright, Trans>::Run(e);
        else
            RunVector(e);
    }

    static void RunVector(const ExtendJob& e) {
        const BlitJob& j = e.Pixel;
        const ColumnTable<E::kStepB> columns(e);
        if constexpr (kDirect) {
            E::Rows(e, [&](const uint8_t* s, const uint8_t*, int first, int n) {
                uint8_t* d = j.Dest + first * j.DestPitch;
                Resample<kBytes>(e, columns, s, e.SourceStep, d);
                for (int y = 1; y < n; ++y)
                    __builtin_memcpy(d + y * j.DestPitch, d, size_t(j.Width) * kBytes);
            });
        } else {
            uint8_t stackRow[kStackWidth * kBytes], stackGraph[Graph ? kStackWidth : 1];
            std::unique_ptr<uint8_t[]> heap;
            uint8_t *row = stackRow, *graph = stackGraph;
            if (j.Width > kStackWidth) {
                heap = std::make_unique<uint8_t[]>(size_t(j.Width) * (kBytes + 1));
                row = heap.get();
                graph = row + size_t(j.Width) * kBytes;
            }
            if constexpr (C::k16) {
                // The unscaled loop over the resampled row, once for each
                // destination row that shows it.
                BlitJob rows = j;
                rows.Source = row;
                rows.SourcePitch = 0;
                rows.Graph = Graph ? graph : nullptr;
                rows.GraphPitch = 0;
                E::Rows(e, [&](const uint8_t* s, const uint8_t* g, int first, int n) {
                    Resample<kBytes>(e, columns, s, e.SourceStep, row);
                    if constexpr (Graph) Resample<1>(e, columns, g, e.GraphStep, graph);
                    rows.Dest = j.Dest + first * j.DestPitch;
                    rows.Height = n;
                    VectorKernel<Src, Rule, Graph, Bright, Trans>::Run(rows);
                });
            } else {
                // The unscaled rule on every destination row that shows the
                // resampled row, chunk by chunk.
                using Plain = PlainKernel<Src, Rule, Graph, Bright, Trans>;
                const VecConsts c(j);
                const int w = j.Width;
                // Twice the size, not mirrored: chunks read the source
                // itself, each pixel shown twice; a first sample cut to one
                // column by the clip is drawn alone.
                const bool twice = !C::kPalette && e.XStep == 2 * 65536 && e.SourceStep == 4;
                const int lead = twice && e.ColumnError == 65536 ? 1 : 0;
                const int vector = twice && kKeyedCopy ? 2 * Ops::N : Ops::N;
                const int wide = lead + (w - lead) / vector * vector;
                E::Rows(e, [&](const uint8_t* s, const uint8_t* g, int first, int n) {
                    if constexpr (Graph) Resample<1>(e, columns, g, e.GraphStep, graph);
                    uint8_t* d = j.Dest + first * j.DestPitch;
                    if (twice) {
                        if constexpr (kKeyedCopy)
                            KeyedCopy2x(c, d + 4 * lead, j.DestPitch, n, s + 4 * lead, wide - lead);
                        else
                            Chunks<true>(c, d + 4 * lead, j.DestPitch, n, s + 4 * lead,
                                         graph + lead, wide - lead);
                        // The cut first sample and the row's end, pixel by
                        // pixel from the source.
                        for (int y = 0; y < n; ++y, d += j.DestPitch) {
                            if (lead) E::Pixel(j, d, s, graph);
                            for (int x = wide; x < w; ++x)
                                E::Pixel(j, d + 4 * x, s + 4 * ((x + lead) >> 1), graph + x);
                        }
                        return;
                    }
                    Resample<kBytes>(e, columns, s, e.SourceStep, row);
                    Chunks<false>(c, d, j.DestPitch, n, row, graph, wide);
                    for (int y = 0; y < n; ++y, d += j.DestPitch)
                        Plain::Row(j, d, row, graph, wide, w);
                });
            }
        }
    }
};
