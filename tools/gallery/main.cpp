// Shows every skinned control. With --screenshots DIR it saves pictures of the gallery, its
// open popup menu, a small fixed dialog and the skin image set, then quits.
#include "CUgListCtrl.h"
#include "CYListCtrl.h"
#include "GalleryWindow.h"
#include "SkinImage.h"
#include "SkinPreviewDialog.h"
#include "UiFont.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

// Every PNG of the skin folder with its name and size, on a light grid.
QImage SkinSheet()
{
    const QDir dir(SkinImage::Folder());
    const QStringList files = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    const int cellW = 380, cellH = 90, cols = 3;
    const int rows = (int(files.size()) + cols - 1) / cols;
    QImage sheet(cols * cellW, std::max(1, rows) * cellH, QImage::Format_ARGB32);
    sheet.fill(QColor(246, 248, 251));
    QPainter p(&sheet);
    p.setFont(UiFont::Make(UiFont::Face::Arial, 12));
    for (int i = 0; i < files.size(); ++i) {
        const QRect cell((i % cols) * cellW, (i / cols) * cellH, cellW, cellH);
        p.setPen(QColor(220, 226, 234));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const QImage img(dir.filePath(files[i]));
        p.setPen(Qt::black);
        p.drawText(cell.adjusted(6, 4, -6, 0), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("%1  %2x%3").arg(files[i]).arg(img.width()).arg(img.height()));
        QImage shown = img;
        if (shown.width() > cellW - 12 || shown.height() > cellH - 26)
            shown = img.scaled(cellW - 12, cellH - 26, Qt::KeepAspectRatio);
        // Checkerboard so transparent parts stay visible.
        const QRect target(cell.left() + 6, cell.top() + 22, shown.width(), shown.height());
        for (int y = target.top(); y < target.bottom(); y += 6)
            for (int x = target.left(); x < target.right(); x += 6)
                p.fillRect(QRect(x, y, 6, 6).intersected(target),
                           ((x / 6 + y / 6) % 2) ? QColor(210, 210, 210) : Qt::white);
        p.drawImage(target.topLeft(), shown);
    }
    return sheet;
}

bool Save(const QImage& img, const QString& path)
{
    const bool ok = img.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString shotDir;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--screenshots"));
    if (at >= 0 && at + 1 < args.size())
        shotDir = args[at + 1];

    GalleryWindow window;
    window.show();
    if (shotDir.isEmpty())
        return app.exec();

    QDir().mkpath(shotDir);
    int failures = 0;
    QTimer::singleShot(600, &window, [&] {
        // Some list state: a Shift range, a hovered row, and an open word editor.
        window.ResultList()->SetRowCount(350500);
        auto click = [&](int row, Qt::KeyboardModifiers mods) {
            QWidget* vp = window.ResultList()->viewport();
            const QPoint p(150, row * CYListCtrl::kRowHeight + 10);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(vp->mapToGlobal(p)),
                              Qt::LeftButton, Qt::LeftButton, mods);
            QApplication::sendEvent(vp, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(vp->mapToGlobal(p)),
                                Qt::LeftButton, Qt::NoButton, mods);
            QApplication::sendEvent(vp, &release);
        };
        click(2, Qt::NoModifier);
        click(5, Qt::ShiftModifier);
        click(9, Qt::ControlModifier);
        QWidget* vp = window.ResultList()->viewport();
        const QPoint hover(150, 12 * CYListCtrl::kRowHeight + 10);
        QMouseEvent move(QEvent::MouseMove, QPointF(hover), QPointF(vp->mapToGlobal(hover)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        window.WordList()->BeginEditRow(4);
        window.update();
        QApplication::processEvents();
        failures += !Save(window.grab().toImage(), shotDir + "/gallery.png");

        QTimer::singleShot(200, &window, [&] {
            QWidget* popup = window.Menu().PopupWindow();
            if (popup) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(popup, &down);
                QApplication::processEvents();
                failures += !Save(popup->grab().toImage(), shotDir + "/menu.png");
                QScreen* screen = window.screen();
                failures +=
                    !Save(screen->grabWindow(0).toImage(), shotDir + "/screen-with-menu.png");
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(popup, &esc);
            } else {
                ++failures;
            }
        });
        window.OpenMenu();
        failures += !Save(SkinSheet(), shotDir + "/skin-sheet.png");
        SkinPreviewDialog preview;
        preview.show();
        QApplication::processEvents();
        failures += !Save(preview.grab().toImage(), shotDir + "/dialog-preview.png");
        app.exit(failures == 0 ? 0 : 1);
    });
    return app.exec();
}
