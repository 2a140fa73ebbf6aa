// The file, print and clipboard commands. Saving, printing and copying take the finished picture:
// asked for while a screen pass is suspended, they wait until it has ended. A print pass holds
// back the user's input and any redraw until the page is done, so nothing changes under it.

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>
#include <new>

#include "files/safe_file.h"
#include "render/colors.h"
#include "render/qt/painter_canvas.h"
#include "terrain/landscape_file.h"
#include "terrain/wrap16.h"
#include "ui/file_names.h"
#include "ui/main_window.h"
#include "ui/qt_messages.h"

namespace ui {
namespace {

// What decides the kind of file Save As writes: the name's extension with its dot (none when
// the last dot is not in the last part of the name), upper-cased and cut to five characters.
QString SaveExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < fileName.lastIndexOf(u'/')) return {};
    QString extension = fileName.mid(dot, 5);
    for (QChar& c : extension) c = AsciiUpper(c);
    return extension;
}

// Whether the printer's PDF is whole. The printer reports no failed write, so the file is held
// to its own end: the last bytes name the offset of the cross-reference table, which must stand
// there. A write lost on the way cuts the end off or moves the table. That end is the one Qt's
// writer gives, the Qt assumption "PDF cross-reference table" in tests/support/qt_assumptions.h.
bool PdfIsWhole(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    constexpr qint64 TailSize = 64;
    const qint64 size = file.size();
    if (!file.seek(std::max<qint64>(0, size - TailSize))) return false;
    const QByteArray tail = file.read(TailSize).trimmed();
    const QByteArray start = "startxref";
    const qsizetype at = tail.lastIndexOf(start);
    if (at < 0 || !tail.endsWith("%%EOF")) return false;
    bool isNumber = false;
    const qint64 table = tail.mid(at + start.size(), tail.size() - 5 - at - start.size())
                             .trimmed()
                             .toLongLong(&isNumber);
    return isNumber && table >= 0 && table < size && file.seek(table) && file.read(4) == "xref";
}

// While a page is printed to a file, the printer writes the temporary of a files::OutputFile,
// which Commit puts in place once the page is complete. A page that fails leaves no partial file,
// and any earlier file stays as it was; a device or a FIFO is written in place. Printing to a
// printer passes through unchanged.
class PageFile {
public:
    explicit PageFile(QPrinter& printer) : printer_(printer), target_(printer.outputFileName()) {}
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    ~PageFile() { printer_.setOutputFileName(target_); }

    // Points the printer at the file to write; call before the document begins.
    bool Open(files::WriteError& error) {
        if (target_.isEmpty()) return true;
        if (!output_.Open(ToPath(target_), error)) return false;
        printer_.setOutputFileName(QFile::decodeName(output_.WritePath().c_str()));
        return true;
    }

    // Call after the document has ended.
    bool Commit(files::WriteError& error) {
        if (target_.isEmpty()) return true;
        if (!output_.InPlace() && !PdfIsWhole(printer_.outputFileName())) {
            error = {"write", "the printer did not write the whole page"};
            return false;
        }
        return output_.Commit(error);
    }

private:
    QPrinter& printer_;
    QString target_;
    files::OutputFile output_;
};

// The page set-up dialog for printer, named for the tests. Here, unlike on Windows and macOS,
// it serves the PDF printer as well as an installed one, yet as it is made it warns on standard
// error that it cannot: that one message is dropped (the Qt assumption "page set-up warning" in
// tests/support/qt_assumptions.h).
std::unique_ptr<QPageSetupDialog> MakePageSetupDialog(QPrinter& printer, QWidget* parent) {
    const QtMessageTap quiet([](QtMsgType, const QMessageLogContext&, const QString& text) {
        return text == QLatin1String("QPageSetupDialog: Cannot be used on non-native printers");
    });
    auto dialog = std::make_unique<QPageSetupDialog>(&printer, parent);
    dialog->setObjectName(QStringLiteral("PrintSetupDialog"));
    return dialog;
}

}  // namespace

void TVarnello::FileNew() {
    GenerateLandscape();
    DrawLandscape();
}

void TVarnello::FileOpen() {
    CreateDialogs();
    if (!RunDialog(*OpenDialog)) return;
    if (OpenLandscape(OpenDialog->selectedFiles().value(0))) DrawLandscape();
}

void TVarnello::RunPictureCommand(PictureCommand command) {
    switch (command) {
    case PictureCommand::SaveAs:
        FileSaveAs();
        break;
    case PictureCommand::Print:
        FilePrint();
        break;
    case PictureCommand::Copy:
        EditCopy();
        break;
    }
}

void TVarnello::FileSaveAs() {
    if (Passes.Defer(PictureCommand::SaveAs)) return;
    CreateDialogs();
    if (!RunDialog(*SaveDialog)) return;
    // The filter the user picked plays no part; the name's extension alone decides.
    const QString fileName = SaveDialog->selectedFiles().value(0);
    const QString extension = SaveExtension(fileName);
    const bool landscape = extension == QLatin1String(".VN");
    if (!landscape && extension != QLatin1String(".BMP")) {
        ShowMessage(QStringLiteral("Can't save ") + extension + QStringLiteral(" files."));
        return;
    }
    // Only a regular file is written, as only one is opened: a FIFO that no one reads would hold
    // the write, and the window with it, for ever.
    if (files::NamesSpecialFile(ToPath(fileName))) {
        ShowMessage(tr("Cannot save %1: not a regular file.").arg(Shown(fileName)));
        return;
    }
    if (landscape) {
        terrain::FileError error;
        if (!terrain::SaveLandscape(ToPath(fileName), &error)) {
            ShowMessage(tr("Cannot save %1: %2.")
                            .arg(Shown(fileName), QString::fromStdString(error.reason)));
        }
    } else {
        SavePicture(fileName);
    }
}

void TVarnello::SavePicture(const QString& fileName) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    files::WriteError error;
    if (!Bitmap->save(&buffer, "BMP")) {
        error.reason = "cannot encode the picture";
    } else if (files::WriteWhole(ToPath(fileName),
                                 {bytes.constData(), static_cast<std::size_t>(bytes.size())},
                                 error)) {
        return;
    }
    ShowMessage(
        tr("Cannot save %1: %2.").arg(Shown(fileName), QString::fromStdString(error.Sentence())));
}

void TVarnello::FilePrint() {
    if (Passes.Defer(PictureCommand::Print)) return;
    CreateDialogs();
    // The program reads nothing back from the dialog; it prints one page. A dialog kept from an
    // earlier print would put back the page it was shown with over what the page set-up has
    // chosen since; made now, it starts from the printer, with the file printed to last time.
    QPrintDialog printDialog(PagePrinter.get(), this);
    printDialog.setObjectName(QStringLiteral("PrintDialog"));
    if (!RunDialog(printDialog)) return;
    Passes.Print([this] { PrintPage(); });
}

void TVarnello::PrintPage() {
    const QString target = PagePrinter->outputFileName().isEmpty()
                               ? PagePrinter->printerName()
                               : Shown(PagePrinter->outputFileName());
    PageFile pageFile(*PagePrinter);
    files::WriteError error;
    if (!pageFile.Open(error)) {
        ShowMessage(
            tr("Cannot print to %1: %2.").arg(target, QString::fromStdString(error.Sentence())));
        return;
    }
    QPainter painter;
    if (!painter.begin(PagePrinter.get())) {
        ShowMessage(tr("Cannot print to %1.").arg(target));
        return;
    }
    try {
        Passes.DrawPage([&] {
            render::UsePrinterColors();
            // A page wider or taller than 16-bit coordinates reach is drawn at a coarser scale
            // instead of wrapping.
            const int scale =
                1 + std::max(PagePrinter->width(), PagePrinter->height()) / (MaxOutputSize + 1);
            painter.scale(scale, scale);
            render::qt::PainterCanvas page(painter);
            DrawThrough(page, [&](render::Canvas& canvas) {
                RenderTo(canvas, terrain::Wrap16(PagePrinter->height() / scale),
                         terrain::Wrap16(PagePrinter->width() / scale), QStringLiteral("Printing"));
            });
        });
    } catch (const std::bad_alloc&) {
        // Out of memory on the way: the page is abandoned as below, and the window goes on.
        PagePrinter->abort();
        EndPass();
        ShowMessage(tr("Cannot print to %1: not enough memory.").arg(target));
        return;
    } catch (...) {
        // A failed page is abandoned as far as the printer allows, and never lands in the file.
        PagePrinter->abort();
        throw;
    }
    painter.end();  // ends the document, which prints the page
    if (!pageFile.Commit(error)) {
        ShowMessage(
            tr("Cannot print to %1: %2.").arg(target, QString::fromStdString(error.Sentence())));
    }
}

void TVarnello::FilePrintSetup() {
    CreateDialogs();
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // There the page set-up is the system's own dialog, which knows installed printers only.
    if (PagePrinter->outputFormat() != QPrinter::NativeFormat) {
        ShowMessage(tr("There is no printer to set up."));
        return;
    }
#endif
    // Made at each use, so that it starts from the printer's page as the last print left it.
    // Qt keeps what is chosen in the printer for later printing, also on the PDF printer.
    const std::unique_ptr<QPageSetupDialog> printSetupDialog =
        MakePageSetupDialog(*PagePrinter, this);
    RunDialog(*printSetupDialog);
}

void TVarnello::FileExit() { close(); }

void TVarnello::EditCopy() {
    if (Passes.Defer(PictureCommand::Copy)) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(*Bitmap);
    const QMimeData* copied = clipboard->mimeData();
    if (!copied || !copied->hasImage()) {
        ShowMessage(tr("Cannot copy the picture to the clipboard."));
    }
}

}  // namespace ui
