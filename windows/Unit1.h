#pragma once

#include "ListOrder.h"
#include "RenameHistory.h"

#include <QWidget>

#include <memory>

class FileList;
struct PlannedRun;
struct UndoneBatch;
class QAction;
class QMenu;
class QLabel;
class QLineEdit;
class TFileListBox;
class TForm4;
class TForm5;
class TFourthHintPanel;
class TLabeledEdit;
class TLbSpeedButton;
class TShellTreeView;
class TSpinEdit;

// The main window: the folder tree and the file list on the left, the parts of the new names on
// the right, four buttons and a hint panel.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 419;
    static constexpr int kClientHeight = 421;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    TShellTreeView* ShellTreeView1;
    TFileListBox* FileListBox1;
    QLineEdit* MaskEdit1;
    TLabeledEdit* LabeledEdit1;
    TLabeledEdit* LabeledEdit2;
    TSpinEdit* SpinEdit1;
    TLbSpeedButton* LbSpeedButton1;
    TLbSpeedButton* LbSpeedButton2;
    TLbSpeedButton* LbSpeedButton3;
    TLbSpeedButton* LbSpeedButton4;
    TFourthHintPanel* FourthHintPanel1;
    // The file list's context menu: "Новые имена…" and "Отменить переименование" (also Ctrl+Z
    // while the list has the keyboard focus); behind a separator the order of the list, "Порядок"
    // (N3, the submenu PopupMenu2: N4 to N8 the orders, N9 "В обратном порядке"), "Выше" (N10,
    // Ctrl+Up) and "Ниже" (N11, Ctrl+Down) moving the selected file, and "Нумерация…" (N12).
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;
    QMenu* PopupMenu2;
    QAction* N3;
    QAction* N4;
    QAction* N5;
    QAction* N6;
    QAction* N7;
    QAction* N8;
    QAction* N9;
    QAction* N10;
    QAction* N11;
    QAction* N12;
    // The window of the first number and the step.
    TForm4* Form4;
    // The window of a running batch or undo, "Переименование".
    TForm5* Form5;

    FileList* Files() const { return files_; }
    // The system calls of the batches and their undo; a test puts in calls that wait or count.
    void SetRenameCalls(std::shared_ptr<const RenameCalls> calls);

    void ShellTreeView1Change();
    void MaskEdit1Change();
    void LabeledEdit1KeyPress(QChar& key);
    void LabeledEdit1Change();
    void LabeledEdit2Change();
    void SpinEdit1Change();
    void PopupMenu1Popup();
    void N1Click();
    void N2Click();
    void OrderClick(ListOrder order);
    void N9Click();
    void N10Click();
    void N11Click();
    void N12Click();
    void LbSpeedButton1Click();
    void LbSpeedButton2Click();
    void LbSpeedButton3Click();
    void LbSpeedButton4Click();

signals:
    // A batch or an undo has been told: the list read again and its messages shown, ВЫПОЛНИТЬ
    // drawn raised again. Its handler has returned long before when the batch ran a while.
    void batchTold();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The preview, when it is shown, follows every change of what the batch would do.
    void ShowNewNames();
    // "Выше" and "Ниже" can be chosen only where the selected file can move.
    void UpdateMoveItems();
    void MoveSelected(int by);

    // The list read again and the messages, once a batch or an undo has ended.
    void TellBatch(PlannedRun planned, const QByteArray& folder);
    void TellUndo(UndoneBatch undone, const QByteArray& folder);
    // Once a batch or an undo has been told: ВЫПОЛНИТЬ is let up, and the window closes when it
    // was closed while the batch ran.
    void AfterTold();

    FileList* files_;
    // The batches of this run, for taking them back.
    RenameHistory history_;
    std::shared_ptr<const RenameCalls> renameCalls_;
    bool centred_ = false;
    bool closeAfterBatch_ = false;
};

extern TForm1* Form1;
