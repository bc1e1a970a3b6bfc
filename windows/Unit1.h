#pragma once

#include "RenameHistory.h"

#include <QWidget>

class FileList;
class QAction;
class QMenu;
class QLabel;
class QLineEdit;
class TFileListBox;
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
    // while the list has the keyboard focus).
    QMenu* PopupMenu1;
    QAction* N1;
    QAction* N2;

    FileList* Files() const { return files_; }

    void ShellTreeView1Change();
    void MaskEdit1Change();
    void LabeledEdit1KeyPress(QChar& key);
    void LabeledEdit1Change();
    void LabeledEdit2Change();
    void SpinEdit1Change();
    void PopupMenu1Popup();
    void N1Click();
    void N2Click();
    void LbSpeedButton1Click();
    void LbSpeedButton2Click();
    void LbSpeedButton3Click();
    void LbSpeedButton4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The preview, when it is shown, follows every change of what the batch would do.
    void ShowNewNames();

    FileList* files_;
    // The batches of this run, for taking them back.
    RenameHistory history_;
    bool centred_ = false;
};

extern TForm1* Form1;
