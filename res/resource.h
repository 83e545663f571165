// Resource identifiers of Zarvel, shared by the resource script, the Windows
// front end and the toolkit-free dialog.
#pragma once

#define IDM_ABOUTBOX 0x0010
#define IDM_TOOLPATH 0x0020
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_ZARVEL_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_BROWSE 1000
#define IDC_PATH 1001
#define IDC_TEMP_PATH 1002
#define IDC_TOOL_PARAM 1003
#define IDC_SAFE_HEIGHT 1004
#define IDC_LIFT_COUNT 1005
#define IDC_DELETE_TEMP 1006
#define IDC_DELETE_TOOL 1007
#define IDC_CONVERT 1008

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
