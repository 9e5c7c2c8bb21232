/*
 * Handles the popup menu that the four video windows share, clicks and double-clicks on those
 * windows, and the recordings-folder button. CreateMenuItems must run once before the menu is
 * used: it adds the two actions and routes their triggers, and the menu's aboutToShow, through
 * Application::RunHandler with the main window. Each menu handler first looks up its channel with
 * PopupChannel, which takes the window the menu was opened from and finds the channel by that
 * window's name. When no channel is found, each handler leaves every channel as it is.
 */
#include "channels/WindowCommands.h"

#include <QFrame>
#include <QMenu>

#include "channels/ChannelContext.h"
#include "channels/ChannelResume.h"
#include "channels/ChannelSet.h"
#include "media/FilterPropertyPages.h"
#include "media/InterfaceCast.h"
#include "media/TFilter.h"
#include "media/TFilterGraph.h"
#include "media/TVideoWindow.h"
#include "media/TVideoWindowPopup.h"
#include "platform/Application.h"
#include "platform/ShellExecute.h"
#include "platform/Skin.h"

namespace channels {

WindowCommands::WindowCommands(ChannelSet& channels, ChannelContext& context, QMenu& popupMenu,
                               ChannelResume& resume)
    : channels_(channels), context_(context), menu_(popupMenu), resume_(resume) {}

void WindowCommands::CreateMenuItems() {
  stopItem_ = menu_.addAction(QStringLiteral("停止"));
  stopItem_->setObjectName(QStringLiteral("N1"));
  propertiesItem_ = menu_.addAction(QStringLiteral("视频属性"));
  propertiesItem_->setObjectName(QStringLiteral("spshuxing"));
  // Turns a member-function pointer into a slot; the pointer is captured by value, so each
  // connection keeps its own handler.
  const auto run = [this](void (WindowCommands::*handler)()) {
    return [this, handler] { platform::Application::RunHandler([this, handler] { (this->*handler)(); }, context_.mainWindow); };
  };
  // menu_ is the context object, so these connections are dropped when the menu is destroyed.
  QObject::connect(stopItem_, &QAction::triggered, &menu_, run(&WindowCommands::N1Click));
  QObject::connect(propertiesItem_, &QAction::triggered, &menu_, run(&WindowCommands::spshuxingClick));
  // aboutToShow fires before every display, so the properties item is re-enabled or disabled each
  // time the menu opens.
  QObject::connect(&menu_, &QMenu::aboutToShow, &menu_, run(&WindowCommands::PopupMenuPopup));
}

Channel* WindowCommands::PopupChannel() {
  // The cast gives null when the menu's component is not a TVideoWindow, and the name lookup is
  // then skipped.
  auto* window = dynamic_cast<media::TVideoWindow*>(media::TVideoWindowPopup::ComponentOf(menu_));
  return window ? channels_.ByWindowName(window->Name()) : nullptr;
}

void WindowCommands::PopupMenuPopup() {
  Channel* c = PopupChannel();
  // With no channel found, the item keeps the state it had the last time.
  if (c) propertiesItem_->setEnabled(c->graph->Active());
}

void WindowCommands::N1Click() {
  Channel* c = PopupChannel();
  // The intent is cleared before the activity check, so a channel whose graph is already inactive
  // (waiting for its camera) also stops waiting.
  if (c) resume_.SetIntent(c->number, ChannelResume::Intent::None);
  if (!c || !c->graph->Active()) return;
  c->graph->Stop();
  c->graph->SetActive(false);
}

void WindowCommands::spshuxingClick() {
  Channel* c = PopupChannel();
  if (!c) return;
  auto filter = media::InterfaceCast<media::IBaseFilter>(*c->filter);
  media::ShowFilterPropertyPages(context_.mainWindow, filter, media::pkFilterPages);
}

void WindowCommands::VideoWindowClick(int channel) {
  // Every panel is set on each click: the clicked channel gets "PROGRESSV" and the rest get
  // "PANEL_LOW". For example, channel 3 highlights panel 3 and lowers 1, 2 and 4. A number outside
  // 1 to 4 lowers all four.
  for (int n = 1; n <= 4; ++n) platform::Skin::SetSection(channels_[n].panel, n == channel ? "PROGRESSV" : "PANEL_LOW");
}

void WindowCommands::VideoWindowDblClick(int channel) {
  media::TVideoWindow& window = *channels_[channel].videoWindow;
  // Each double-click flips the window between full screen and normal display.
  window.SetFullScreen(!window.FullScreen());
}

void WindowCommands::sBitBtn2Click() { OpenFolderInShell(context_.savePath + "/录像/"); }

void WindowCommands::OpenFolderInShell(const std::string& path) {
  platform::ShellExecute::Open(path, platform::ShellExecute::SW_SHOWMAXIMIZED);
}

}  // namespace channels
