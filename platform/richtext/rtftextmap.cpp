#include "platform/richtext/rtftextmap.h"

#include "platform/richtext/rtflexer.h"

#include <algorithm>

namespace veld::rtf {

namespace {
// The words the map looks at, their lengths known when compiled.
constexpr QStringView kBin = u"bin", kShppict = u"shppict", kFonttbl = u"fonttbl",
                      kColortbl = u"colortbl", kPict = u"pict", kPar = u"par", kLine = u"line",
                      kSect = u"sect", kPage = u"page", kRow = u"row", kTab = u"tab",
                      kCell = u"cell", kU = u"u", kUc = u"uc";
} // namespace

std::vector<VisibleChar> VisibleText(QStringView rtf) {
    std::vector<VisibleChar> out;
    VisibleText(rtf, out);
    return out;
}

void VisibleText(QStringView rtf, std::vector<VisibleChar>& out) {
    out.clear();
    // Every shown character takes at least one source character.
    out.reserve(std::min<qsizetype>(rtf.size(), 4096));
    std::vector<char> hidden{false}; // one entry per open group
    std::vector<int> uc{1};
    bool fresh = false, star = false;
    int skipFallback = 0;
    Lexer lexer(rtf);
    const auto add = [&](QChar c, const Token& t, bool isText) __attribute__((always_inline)) {
        if (!hidden.back())
            out.push_back({c, t.start, t.end, isText, fresh, star});
    };
    // A \uN's fallback characters belong to its character's source.
    auto skipFallbackChar = [&](const Token& t) {
        --skipFallback;
        if (!out.empty() && out.back().end == t.start)
            out.back().end = t.end;
    };
    for (;;) {
        // The plain characters of a hidden group (a picture's data) show nothing;
        // those of shown text are taken as one run, each its own character.
        if (skipFallback == 0) {
            const qsizetype from = lexer.Position();
            const QStringView run = lexer.TakePlain();
            if (!hidden.back() && !run.isEmpty()) {
                // Room for the whole run taken once, the characters written in place.
                const std::size_t before = out.size();
                out.resize(before + static_cast<std::size_t>(run.size()));
                VisibleChar* at = out.data() + before;
                for (qsizetype k = 0; k < run.size(); ++k) {
                    if (run[k] != u'\r' && run[k] != u'\n')
                        *at++ = {run[k], from + k, from + k + 1, true, fresh, star};
                }
                out.resize(static_cast<std::size_t>(at - out.data()));
            }
        }
        const Token t = lexer.Next();
        if (t.kind == Token::End) {
            if (lexer.AtEnd())
                break;
            continue;
        }
        switch (t.kind) {
        case Token::GroupOpen:
            hidden.push_back(hidden.back());
            uc.push_back(uc.back());
            fresh = true;
            star = false;
            skipFallback = 0;
            break;
        case Token::GroupClose:
            if (hidden.size() > 1) {
                hidden.pop_back();
                uc.pop_back();
            }
            star = false;
            skipFallback = 0;
            break;
        case Token::Word: {
            const std::size_t shownBefore = out.size();
            const QStringView w = t.word;
            if (w == kBin) {
                lexer.TakeBinary(t);
            } else if ((fresh || star) && w != kShppict &&
                       (star || w == kFonttbl || w == kColortbl || w == kPict ||
                        IsSkippedDestination(w))) {
                hidden.back() = true;
            } else if (w == kPar || w == kLine || w == kSect || w == kPage || w == kRow) {
                add(u'\n', t, false);
            } else if (w == kTab || w == kCell) {
                add(u'\t', t, false);
            } else if (w == kU && t.hasParam) {
                add(QChar(static_cast<char16_t>((t.param % 65536 + 65536) % 65536)), t, true);
                skipFallback = uc.back();
            } else if (w == kUc) {
                uc.back() = std::clamp(t.param, 0, 10);
            }
            fresh = false;
            star = false;
            if (out.size() > shownBefore)
                out.back().groupFresh = out.back().starred = false; // as the word leaves it
            break;
        }
        case Token::Symbol:
            if (t.ch == u'*') {
                star = true;
            } else if (skipFallback > 0) {
                skipFallbackChar(t);
            } else if (t.ch == u'\\' || t.ch == u'{' || t.ch == u'}') {
                add(t.ch, t, true);
            } else if (t.ch == u'~') {
                add(QChar(0x00A0), t, true);
            } else if (t.ch == u'\r' || t.ch == u'\n') {
                add(u'\n', t, false);
            }
            break;
        case Token::HexByte:
            if (skipFallback > 0)
                skipFallbackChar(t);
            else
                add(CharOfByte(t.byte), t, true);
            break;
        case Token::Char:
            if (skipFallback > 0)
                skipFallbackChar(t);
            else if (t.ch != u'\r' && t.ch != u'\n')
                add(t.ch, t, true);
            break;
        case Token::End:
            break;
        }
    }
}

} // namespace veld::rtf

namespace veld::rtf {

namespace {

bool AsciiLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Whether a source character may end a control word or a cut \' escape that
// reads on into what follows it.
bool MayReadOn(QChar c) {
    return AsciiLetterOrDigit(c) || c == u'-' || c == u'\'';
}

// Whether such a word or escape would take the character in.
bool MayBeTakenIn(QChar c) {
    return AsciiLetterOrDigit(c) || c == u'-' || c == u' ';
}

} // namespace

SpliceText PrepareSplice(QStringView replacement) {
    SpliceText r;
    if (replacement.isEmpty())
        return r;
    const auto markup = [](QChar c) { return c == u'\\' || c == u'{' || c == u'}'; };
    if (std::none_of(replacement.begin(), replacement.end(), markup)) {
        r.kind = SpliceText::Kind::Plain;
        r.takenIn = MayBeTakenIn(replacement.front());
        VisibleText(replacement, r.shown);
        return r;
    }
    // One group from the first character to the last, whose reading needs nothing
    // from around it: no raw data, no \uN (its fallback count comes from outside).
    Lexer lexer(replacement);
    int depth = 0;
    bool fresh = false;
    for (;;) {
        const Token t = lexer.Next();
        if (t.kind == Token::End) {
            if (!lexer.AtEnd())
                return r; // a lone backslash
            break;
        }
        if (t.kind == Token::GroupOpen) {
            ++depth;
            fresh = true;
        } else if (t.kind == Token::GroupClose) {
            if (--depth < 0)
                return r;
        } else if (depth == 0) {
            return r; // something outside the group
        } else if (t.kind == Token::Word) {
            if (t.word == u"bin" || (t.word == u"u" && t.hasParam))
                return r;
            fresh = false;
        }
        if (depth == 0 && !lexer.AtEnd())
            return r; // the group ends before the text does
    }
    if (depth != 0 || replacement.front() != u'{')
        return r;
    r.kind = SpliceText::Kind::Group;
    r.freshAfter = fresh;
    VisibleText(replacement, r.shown);
    return r;
}

bool CanSplice(QStringView rtf, const std::vector<VisibleChar>& visible, qsizetype first,
               qsizetype count, const SpliceText& replacement) {
    if (replacement.kind == SpliceText::Kind::Other || count <= 0)
        return false;
    const VisibleChar& from = visible[first];
    // Each replaced character is one plain source character: taking them out
    // changes nothing in how the reading stands.
    if (visible[first + count - 1].end - from.start != count)
        return false;
    if (replacement.kind == SpliceText::Kind::Group) {
        // After its group the reading stands as the group leaves it.
        if (from.starred || from.groupFresh != replacement.freshAfter)
            return false;
    }
    // Nothing before it may read on into the replacement's first character (a
    // group's brace is never read on into).
    return !replacement.takenIn || from.start == 0 || !MayReadOn(rtf[from.start - 1]);
}

void AppendSpliced(std::vector<VisibleChar>& out, const SpliceText& replacement, qsizetype at,
                   const VisibleChar& replaced) {
    for (VisibleChar v : replacement.shown) {
        v.start += at;
        v.end += at;
        if (replacement.kind == SpliceText::Kind::Plain) {
            v.groupFresh = replaced.groupFresh; // plain characters change nothing
            v.starred = replaced.starred;
        }
        out.push_back(v);
    }
}

} // namespace veld::rtf
