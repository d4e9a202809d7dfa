// Feeds arbitrary bytes to the RTF reader, the writer and the text map. Each
// input must end without a crash, a sanitizer report or a hang, and what the
// writer makes of a document must read back to the same text.

#include "platform/richtext/boxpositions.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtftextmap.h"
#include "platform/richtext/rtfwriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto app = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString rtf =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    veld::rtf::Limits limits;
    limits.maxPictureSide = 512;

    QTextDocument doc;
    veld::rtf::SetDocumentRtf(doc, rtf, limits);
    const QString text = veld::rtf::BoxText(doc);
    for (int box = 0; box <= text.size(); ++box) {
        const int docPos = veld::rtf::BoxToDoc(doc, box);
        if (docPos < 0 || docPos >= doc.characterCount())
            std::abort();
    }

    QTextDocument again;
    veld::rtf::SetDocumentRtf(again, veld::rtf::WriteRtf(doc), limits);
    if (veld::rtf::BoxText(again) != text)
        std::abort();

    QTextCursor end(&doc);
    end.movePosition(QTextCursor::End);
    veld::rtf::InsertRtf(end, rtf, limits);

    for (const auto& v : veld::rtf::VisibleText(rtf))
        if (v.start < 0 || v.end > rtf.size() || v.start >= v.end)
            std::abort();
    return 0;
}
