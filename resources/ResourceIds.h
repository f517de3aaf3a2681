// The resources' ids: dialog templates, controls, strings, icon and bitmap. Plain #defines, so
// that both the Windows resource script and the C++ code read the one list.
#ifndef TESSERA_RESOURCE_IDS_H
#define TESSERA_RESOURCE_IDS_H

// Controls that no code addresses
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Resources
#define IDD_ABOUT 100
#define IDS_ABOUT_MENU_ITEM 101
#define IDD_EDITOR_WINDOW 102
#define IDI_TESSERA 128
#define IDB_BANNER 129
#define IDD_CONNECT 130
#define IDD_TRANSFER_PROGRESS 131

// Editor window (dialog 102)
#define IDC_EXIT 2
#define IDC_LOAD 1000
#define IDC_SAVE 1001
#define IDC_DOWNLOAD 1002
#define IDC_UPLOAD 1003
#define IDC_IMPORT 1004
#define IDC_STATUS_LINE 1005
#define IDC_IMPORTED_SUMMARY 1019
#define IDC_LOCAL_SUMMARY 1020
#define IDC_DESTINATION_0 1022
#define IDC_DESTINATION_1 1024
#define IDC_COPY_2 1025
#define IDC_DESTINATION_2 1026
#define IDC_COPY_3 1027
#define IDC_DESTINATION_3 1028
#define IDC_COPY_4 1029
#define IDC_DESTINATION_4 1030
#define IDC_COPY_5 1031
#define IDC_DESTINATION_5 1032
#define IDC_COPY_6 1033
#define IDC_DESTINATION_6 1034
#define IDC_COPY_7 1035
#define IDC_DESTINATION_7 1036
#define IDC_IMPORT_EXECUTE 1037
#define IDC_COPY_0 1038
#define IDC_COPY_1 1039

// Window-menu commands: the low four bits are the system's own
#define IDM_ABOUT 0x0010
#define IDM_KEEP_LINE_LOG 0x0020

// Connect dialog (dialog 130); OK and Cancel are the dialog's own 1 and 2
#define IDC_COM_PORT_LIST 1006
#define IDC_BAUD_57600 1007
#define IDC_BAUD_28800 1008
#define IDC_BAUD_14400 1009
#define IDC_BAUD_9600 1010
#define IDC_BACKUP_CHECK 1011
#define IDC_PORT_DEVICE 1012

// Transfer progress display (dialog 131); its Cancel is the dialog's own 2
#define IDC_PROGRESS_STEPS 1040
#define IDC_PROGRESS_STATUS 1041
#define IDC_PROGRESS_BLOCKS 1042
#define IDC_PROGRESS_BLOCKS_TEXT 1043
#define IDC_PROGRESS_KEEP_CONNECTED 1044

#endif
