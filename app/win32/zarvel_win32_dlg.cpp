/*
 * Routes the main dialog's buttons, system menu, dropped files and command line to m_dlg, which
 * reaches the window through m_view. OnInitDialog sets up the window first and starts m_dlg last.
 * OnCommand and OnMessage sort what arrives afterwards, returning true for what they handled and
 * false for what is left to default processing. Dropped files and those of the command line end in
 * the same BrowseFirstFile call.
 */
#include "zarvel_win32_dlg.h"

#include "about_dlg.h"
#include "dialog_text_fit.h"
#include "framework/win_app.h"
#include "icon_origin.h"
#include "open_files.h"
#include "outside_files.h"
#include "resource.h"
#include "resource_string.h"
#include "system_menu.h"
#include "win32_text.h"
#include "zarvel_texts.h"

namespace zarvel::ui {
namespace {

// Posted to itself once the dialog is initialised.
constexpr UINT WM_OPEN_COMMAND_LINE_FILES = WM_APP + 1;

}  // namespace

// m_fs and m_view are declared before m_dlg, so both are constructed by the time it receives them;
// keep that order in the class.
CZarvelWin32Dlg::CZarvelWin32Dlg()
    : CDialog(IDD_ZARVEL_DIALOG),
      m_hIcon(::LoadIconW(TheApp()->m_hInstance, MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_view(TheApp()->m_strAppName),
      m_dlg(m_view, m_fs) {}

bool CZarvelWin32Dlg::OnInitDialog() {
  FitDialogToTexts(m_hWnd);  // before it is centred
  CDialog::OnInitDialog();
  // Must come before m_dlg.OnInitDialog below: until then the view has no window to write to.
  m_view.Attach(m_hWnd);

  // FALSE returns this window's own copy of the menu, which may be changed; TRUE would reset it.
  HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE);
  // Appended first, because the toolpath item is placed by looking up IDM_ABOUTBOX. If that item
  // is absent, GetMenuState gives -1 and no toolpath item is added.
  AppendAboutItem(systemMenu, LoadResourceString(TheApp()->m_hInstance, IDS_ABOUTBOX));
  // 查看刀路 just before the About item, which stays the last.
  if (::GetMenuState(systemMenu, IDM_ABOUTBOX, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
    ::InsertMenuW(systemMenu, IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_TOOLPATH,
                  win32::Widen(texts::kPictureMenuItem).c_str());
  }
  ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

  m_dlg.OnInitDialog();
  m_dlg.ReadUserMachineProfile();
  ::DragAcceptFiles(m_hWnd, TRUE);
  ::PostMessageW(m_hWnd, WM_OPEN_COMMAND_LINE_FILES, 0, 0);
  // The message posted above waits in the queue until this function has returned, so files are
  // opened only after initialisation.
  return true;  // the focus goes to the browse button, first in tab order
}

void CZarvelWin32Dlg::OnOK() {}

void CZarvelWin32Dlg::OnCancel() {
  // Runs before the base class ends the dialog, while the controls still exist.
  m_dlg.OnClose();
  CDialog::OnCancel();
}

bool CZarvelWin32Dlg::OnCommand(UINT nID, UINT nNotifyCode) {
  // Buttons can send other notifications under the same identifier, such as BN_SETFOCUS; only a
  // click may start work.
  if (nNotifyCode != BN_CLICKED) return false;
  switch (nID) {
    case IDC_BROWSE:
      OnBnClickedBrowse();
      return true;
    case IDC_CONVERT:
      OnBnClickedConvert();
      return true;
    default:
      return false;
  }
}

bool CZarvelWin32Dlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* pResult) {
  switch (message) {
    case WM_SYSCOMMAND:
      *pResult = TRUE;
      return OnSysCommand(static_cast<UINT>(wParam), lParam);
    case WM_PAINT:
      *pResult = TRUE;
      return OnPaint();
    case WM_QUERYDRAGICON:
      *pResult = reinterpret_cast<INT_PTR>(OnQueryDragIcon());
      return true;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      *pResult = 0;
      return true;
    case WM_OPEN_COMMAND_LINE_FILES:
      OnOpenCommandLineFiles();
      *pResult = 0;
      return true;
    case WM_ENDSESSION:
      // The session ends and the program with it, without a close: what
      // closing does is done now.
      if (wParam) m_dlg.OnClose();
      *pResult = 0;
      return true;
    default:
      return false;
  }
}

bool CZarvelWin32Dlg::OnSysCommand(UINT nID, LPARAM /*lParam*/) {
  // Windows uses the low four bits of a system command internally, so they are masked off: 0xF012
  // compares as 0xF010. The identifiers of added items must therefore have those bits clear.
  if ((nID & 0xFFF0) == IDM_TOOLPATH) {
    m_dlg.OnViewToolpath();
    return true;
  }
  if ((nID & 0xFFF0) != IDM_ABOUTBOX) return false;  // the default processing
  CAboutDlg dlgAbout(m_hWnd);
  dlgAbout.DoModal();
  return true;
}

bool CZarvelWin32Dlg::OnPaint() {
  if (!::IsIconic(m_hWnd)) return false;  // painted as a plain dialog

  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The icon is placed by the system's icon size, the size DrawIcon draws at.
  const POINT origin =
      CentredIconOrigin(client.right - client.left, client.bottom - client.top,
                        ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
  ::DrawIcon(dc, origin.x, origin.y, m_hIcon);
  ::EndPaint(m_hWnd, &ps);
  return true;
}

HICON CZarvelWin32Dlg::OnQueryDragIcon() {
  return m_hIcon;
}

void CZarvelWin32Dlg::OnDropFiles(HDROP hDropInfo) {
  BrowseFirstFile(m_dlg, m_view, TakeDroppedFiles(hDropInfo));
}

void CZarvelWin32Dlg::OnOpenCommandLineFiles() {
  BrowseFirstFile(m_dlg, m_view, CommandLineFiles(::GetCommandLineW()));
}

void CZarvelWin32Dlg::OnBnClickedBrowse() {
  m_dlg.OnBnClickedBrowse();
}

void CZarvelWin32Dlg::OnBnClickedConvert() {
  m_dlg.OnBnClickedConvert();
}

}  // namespace zarvel::ui
