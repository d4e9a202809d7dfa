#pragma once
// The first of a few characters in a text, eight at a time where the
// processor compares eight at once: rich text is mostly long runs of plain
// characters (words, picture digits) between the few that matter.

#include <QStringView>
#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace veld::rtf {

// Where the first of the characters Cs stands at or after `from`; the text's
// size when none does.
template <char16_t... Cs> qsizetype FindFirstOf(QStringView text, qsizetype from) {
    const char16_t* chars = text.utf16();
    const qsizetype n = text.size();
    qsizetype at = from;
#ifdef __SSE2__
    for (; at + 8 <= n; at += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + at));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi16(eight, _mm_set1_epi16(Cs)))), ...);
        if (const int mask = _mm_movemask_epi8(hit); mask != 0)
            return at + std::countr_zero(static_cast<unsigned>(mask)) / 2;
    }
#endif
    for (; at < n; ++at)
        if (((chars[at] == Cs) || ...))
            return at;
    return n;
}

} // namespace veld::rtf
