#pragma once

#include "common/Table.h"
#include "storage/ArchiveCatalogue.h"

#include <QDialog>

class GridView;
class QPushButton;
class SearchFooter;
class TranslationList;

// The archive browser: lists the backup archives; a double-click on an archive's row chooses
// it and closes with OK, "Отказ" or the close box with Cancel.
class TArchiveForm final : public QDialog
{
    Q_OBJECT

public:
    explicit TArchiveForm(const QString &archiveFolder, QWidget *parent = nullptr);

    void registerTranslations(TranslationList &list);

    // The file name of the chosen archive; empty until one was chosen.
    QString chosenArchive() const { return m_chosen; }

    GridView *ArchiveGrid() const { return m_grid; }
    QPushButton *JvBitBtn1() const { return m_cancel; }
    Table &table() { return m_table; }

protected:
    void showEvent(QShowEvent *event) override;
    // Enter on the list loads its current archive, as a double click does; Escape cancels.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ArchiveGridDblClickCell(int col, int row);

    ArchiveCatalogue m_catalogue;
    Table m_table;
    GridView *m_grid;
    SearchFooter *m_footer;
    QPushButton *m_cancel;
    QString m_hint;
    QString m_chosen;
};
