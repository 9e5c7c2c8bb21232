/*
 * Main window of the program. It builds the designer form, the tray icon, the four-panel channel
 * control and the idle watch, and routes button clicks and timer ticks through
 * Application::RunHandler. On creation it reads the save path and the stay-on-top choice from the
 * settings file, then creates the save, recordings and screenshot folders. Resizing places a
 * control column of fixed width on the right and the video area on the left, then sets out the
 * four video panels inside that area. Closing releases the option form's device enumerator before
 * the channels are closed.
 */
#include "app/TmainForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>

#include "app/AppPaths.h"
#include "app/IdleWatch.h"
#include "channels/ChannelControl.h"
#include "platform/InputIdle.h"
#include "app/PanelLayout.h"
#include "app/SettingsFile.h"
#include "platform/Skin.h"
#include "app/ToptionForm.h"
#include "app/resources/ProgramResources.h"
#include "platform/Application.h"
#include "platform/FileSystem.h"
#include "platform/WindowPlacement.h"
#include "platform/WindowTimer.h"
#include "tray/TTrayIcon.h"
#include "ui_mainForm.h"

namespace app {
namespace {

constexpr int kControlPanelWidth = 90;
constexpr int kDesignPanelHeight = 508;

}  // namespace

// A check box state set from code runs its click handler when the state
// changes, exactly as a user's click does; errors reach the caller.
void SetChecked(QAbstractButton* box, bool checked, const std::function<void()>& clickHandler) {
  // When the box already has the requested state, neither the box nor the handler is touched.
  if (box->isChecked() == checked) return;
  {
    // Blocking signals stops the toggled connection from running the handler a second time, since
    // it is called directly below.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
  }
  clickHandler();
}

TmainForm::TmainForm(QWidget* parent, std::unique_ptr<platform::InputIdle> idle)
    : QWidget(parent),
      ui_(std::make_unique<Ui::mainForm>()),
      timer1_(std::make_unique<platform::WindowTimer>(30000, true)),
      timer3_(std::make_unique<platform::WindowTimer>(1000, false)),
      inputIdle_(idle ? std::move(idle) : platform::InputIdle::CreateDesktop()) {
  ui_->setupUi(this);
  QFont font(QStringLiteral("宋体"));
  font.setPixelSize(13);
  setFont(font);
  setMinimumSize(1, 1);
  platform::Skin::Apply(this);
  NameUncaptionedControls();
  // toggled, not clicked: keyboard and assistive tools change the box too.
  connect(ui_->topcbx, &QCheckBox::toggled, this, [this] { platform::Application::RunHandler([this] { topcbxClick(); }, this); });
  CreateTrayIcon1();
  ConnectCommands();
  // FormCreate runs last because it uses channels_, which ConnectCommands creates.
  platform::Application::RunHandler([this] { FormCreate(); });
}

// Designer values: in the tray for the whole run, minimizing sends the window
// there, no cycling, no tip, no menu; a click brings the window back.
void TmainForm::CreateTrayIcon1() {
  trayIcon1_ = std::make_unique<tray::TTrayIcon>(this);
  trayIcon1_->SetIcon(ProgramResources::ProgramIcon());
  trayIcon1_->SetIconVisible(true);
  trayIcon1_->MinimizeToTray = true;
  trayIcon1_->SetCycleInterval(0);
  trayIcon1_->SetIconIndex(0);
  trayIcon1_->OnClick = [this](tray::TTrayIcon*) { platform::Application::RunHandler([this] { TrayIcon1Click(); }, this); };
  trayIcon1_->Loaded();
}

void TmainForm::TrayIcon1Click() { trayIcon1_->RestoreMainForm(); }

// The channels go before the windows they draw in; the tray icon last.
TmainForm::~TmainForm() {
  // The idle watch's hooks call channels_, so it is reset before the channels.
  idleWatch_.reset();
  channels_.reset();
}

void TmainForm::ConnectCommands() {
  channels_ = std::make_unique<channels::ChannelControl>(
      this, std::array<QFrame*, 4>{ui_->vPanel1, ui_->vPanel2, ui_->vPanel3, ui_->vPanel4}, ui_->recBtn);
  idleWatch_ = std::make_unique<IdleWatch>(
      *inputIdle_, IdleWatch::Hooks{[this] { channels_->playBtnClick(); },
                                    [this] { return optionForm_ && optionForm_->AutoChecked(); },
                                    [this] { trayIcon1_->RestoreMainForm(); },
                                    [this] { setWindowState(Qt::WindowMaximized); },
                                    [this] { setWindowState(Qt::WindowNoState); }});
  // This wraps a member call so that it runs through RunHandler with this window, which is how
  // each wrapped command reports its errors.
  const auto handler = [this](auto method) {
    return [this, method] { platform::Application::RunHandler([this, method] { method(); }, this); };
  };
  connect(ui_->sBitBtn3, &QPushButton::clicked, this, handler([this] { sBitBtn3Click(); }));
  // The monitor command shows its own message for every error.
  connect(ui_->playBtn, &QPushButton::clicked, this, [this] { channels_->playBtnClick(); });
  connect(ui_->recBtn, &QPushButton::clicked, this, handler([this] { channels_->recBtnClick(); }));
  connect(ui_->sBitBtn2, &QPushButton::clicked, this, handler([this] { channels_->sBitBtn2Click(); }));
  timer1_->SetOnTimer(handler([this] { Timer1Timer(); }));
  timer3_->SetOnTimer(handler([this] { Timer3Timer(); }));
}

void TmainForm::SetOptionForm(ToptionForm* form) {
  optionForm_ = form;
  // The enumerator is fetched from the form each time it is needed, not stored.
  channels_->SetBinding({form->DeviceList(1), form->DeviceList(2), form->DeviceList(3), form->DeviceList(4)},
                        [form]() -> media::TSysDevEnum& { return form->DeviceEnumerator(); });
}

// This runs every 30 seconds.
void TmainForm::Timer1Timer() { TrimWorkingSet(); }
void TmainForm::Timer3Timer() { idleWatch_->Timer3Timer(); }

QFrame* TmainForm::VideoPanel(int channel) const {
  const std::array<QFrame*, 4> panels{ui_->vPanel1, ui_->vPanel2, ui_->vPanel3, ui_->vPanel4};
  // A channel outside 1..4 gives nullptr.
  return channel >= 1 && channel <= 4 ? panels[channel - 1] : nullptr;
}

void TmainForm::FormCreate() {
  AppPaths::AppDir = AppPaths::FolderOf(platform::FileSystem::ExecutablePath());
  const std::string defaultSavePath = AppPaths::DefaultSavePath();
  // The saved "comm"/"path" value wins over the default, and it is fixed for this run.
  AppPaths::SavePath = SettingsFile::ReadString("comm", "path", defaultSavePath);
  channels_->SetSavePath(AppPaths::SavePath);
  // This runs topcbxClick when the saved state differs from the designer's, and that call writes
  // the value back to the settings.
  SetChecked(ui_->topcbx, SettingsFile::ReadBool("comm", "ontop", false), [this] { topcbxClick(); });
  platform::WindowPlacement::SetWindowPos(
      this, ui_->topcbx->isChecked() ? platform::WindowPlacement::HWND_TOPMOST : platform::WindowPlacement::HWND_NOTOPMOST);
  // An installed program's default folder lies in a videos folder that a new
  // account may not have yet; a folder the user chose is made one level only.
  if (AppPaths::SavePath == defaultSavePath) AppPaths::EnsureFolderWithParents(AppPaths::SavePath);
  else AppPaths::EnsureFolder(AppPaths::SavePath);
  // Both folders sit one level under SavePath, so SavePath has to be made first.
  AppPaths::EnsureFolder(AppPaths::RecordingsRoot());
  AppPaths::EnsureFolder(AppPaths::ScreenshotsFolder());
  setWindowTitle(QStringLiteral("Quadrovia"));
  // The idle watch's one-second timer starts only after the paths and the window state are set.
  timer3_->SetEnabled(true);
}

void TmainForm::topcbxClick() {
  const bool checked = ui_->topcbx->isChecked();
  // The stored style is set before the placement call.
  SetFormStyle(checked);
  platform::WindowPlacement::SetWindowPos(
      this, checked ? platform::WindowPlacement::HWND_TOPMOST : platform::WindowPlacement::HWND_NOTOPMOST);
  // The choice is saved each time it changes, so the next start restores it.
  SettingsFile::WriteBool("comm", "ontop", checked);
}

void TmainForm::sBitBtn3Click() {
  // The option form is shown modally; without one, nothing happens.
  if (optionForm_) optionForm_->exec();
}

void TmainForm::FormCloseQuery() {
  // The enumerator is released first, then the channels are closed.
  if (optionForm_) optionForm_->ReleaseDeviceEnumerator();
  channels_->CloseChannels();
}

void TmainForm::SetFormStyle(bool stayOnTop) {
  stayOnTop_ = stayOnTop;
  // On a visible window the placement call applies it without a re-map.
  if (!isVisible()) setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
}

void TmainForm::FormResize() {
  // The layout is computed from the size that AlignPanels just gave the video area.
  const auto panels = PanelLayout::Compute(ui_->sPanel2->width(), ui_->sPanel2->height());
  for (int n = 1; n <= 4; ++n) VideoPanel(n)->setGeometry(PanelLayout::Shown(panels[n - 1]));
}

void TmainForm::AlignPanels() {
  const int w = width(), h = height();
  // For example, at width 800 the control column takes x 710..800 and the video area gets 710. At
  // width 60 the column takes all 60 and the video area gets 0.
  const int panelWidth = std::min(kControlPanelWidth, w);
  ui_->sPanel1->setGeometry(w - panelWidth, 0, panelWidth, h);
  ui_->sPanel2->setGeometry(0, 0, w - panelWidth, h);
  ApplyAnchors();
}

// Bottom-anchored controls keep their designer distance to the panel's bottom.
void TmainForm::ApplyAnchors() {
  for (QWidget* control : ui_->sPanel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!control->property("anchorBottom").toBool()) continue;
    QVariant distance = control->property("bottomDistance");
    if (!distance.isValid()) {
      // The distance is measured once against the 508-pixel designer height and cached. For
      // example, a control at y 460 with height 30 keeps 18, so in a 700-high panel it moves to y
      // 652.
      distance = kDesignPanelHeight - (control->y() + control->height());
      control->setProperty("bottomDistance", distance);
    }
    control->move(control->x(), ui_->sPanel1->height() - distance.toInt() - control->height());
  }
}

void TmainForm::NameUncaptionedControls() {
  for (QWidget* w : findChildren<QWidget*>()) {
    // Frames and plain QWidgets with no accessible name take their object name as one.
    if (w->accessibleName().isEmpty() && (qobject_cast<QFrame*>(w) || w->metaObject() == &QWidget::staticMetaObject))
      w->setAccessibleName(w->objectName());
  }
}

void TmainForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // AlignPanels must come first, because FormResize reads the sPanel2 size it sets.
  AlignPanels();
  FormResize();
}

void TmainForm::showEvent(QShowEvent* event) {
  // The window is centred on the primary screen's free area only on its first show, so later
  // restores keep the user's position.
  if (!centred_) {
    centred_ = true;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QWidget::showEvent(event);
}

void TmainForm::closeEvent(QCloseEvent* event) {
  // The channels are closed before the close is accepted.
  FormCloseQuery();
  event->accept();
  QWidget::closeEvent(event);
}

}  // namespace app
