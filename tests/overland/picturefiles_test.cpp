// The pictures a map's redraw shows are read once and kept while their file
// keeps its time and size; a changed, removed or new file is read again.
#include "overland/picturefiles.h"
#include "tests/core/programfolder.h"

#include <QFile>
#include <QFileInfo>

namespace {

class PictureFilesTest : public ProgramFolder {
protected:
    void Save(const QString& name, QColor colour, int width = 4) {
        QImage image(width, 3, QImage::Format_RGB32);
        image.fill(colour);
        image.setPixel(0, 0, qRgb(255, 255, 255));
        ASSERT_TRUE(image.save(path(name), "BMP"));
    }

    int reads = 0;
    overland::PictureFiles files{[this](const QString& folder, const QString& name) {
        ++reads;
        return QImage(folder + name);
    }};
};

TEST_F(PictureFilesTest, ReadOnceKeptUntilTheFileChanges) {
    Save(QStringLiteral("City.BMP"), Qt::red);
    const QImage first = files.Get(g_sAppPath, QStringLiteral("City.BMP"));
    EXPECT_EQ(first.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0) << "pure white is see-through";
    files.Get(g_sAppPath, QStringLiteral("City.BMP"));
    files.Get(g_sAppPath, QStringLiteral("City.BMP"));
    EXPECT_EQ(reads, 1);

    // Another picture in the same file, a second later: read again.
    Save(QStringLiteral("City.BMP"), Qt::blue, 5);
    QFile file(path(QStringLiteral("City.BMP")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QFileInfo(file).lastModified().addSecs(1), QFileDevice::FileModificationTime);
    file.close();
    EXPECT_EQ(files.Get(g_sAppPath, QStringLiteral("City.BMP")).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(reads, 2);

    // Removed, then there again.
    QFile::remove(path(QStringLiteral("City.BMP")));
    EXPECT_TRUE(files.Get(g_sAppPath, QStringLiteral("City.BMP")).isNull());
    Save(QStringLiteral("City.BMP"), Qt::green);
    EXPECT_EQ(files.Get(g_sAppPath, QStringLiteral("City.BMP")).pixelColor(1, 1),
              QColor(Qt::green));
    EXPECT_EQ(reads, 4);
}

} // namespace
