/* os2.h - the Presentation Manager API of this platform.
 *
 * Types, constants, messages and the Win/Gpi/Dos functions that programs call.
 * The resource compiler includes this header with RC_INVOKED defined; it then
 * sees only the constants. */
#ifndef OS2_H
#define OS2_H

/* ---------------------------------------------------------------- constants */

#define FALSE 0
#define TRUE 1
/* Handles are integers here (LHANDLE is a ULONG), so this is a plain 0 and not a null pointer; it
   compares with any of the handle types below. */
#define NULLHANDLE 0

/* Predefined window classes. The resource compiler stores them by number. */
#ifdef RC_INVOKED
#define WC_FRAME 0xffff0001L
/* A compiled dialog names its class by this number and a program by the pointer form in the other
   branch, so a class added or renumbered here needs the same value there. */
#define WC_COMBOBOX 0xffff0002L
#define WC_BUTTON 0xffff0003L
#define WC_MENU 0xffff0004L
#define WC_STATIC 0xffff0005L
#define WC_ENTRYFIELD 0xffff0006L
#define WC_LISTBOX 0xffff0007L
#define WC_SCROLLBAR 0xffff0008L
#define WC_TITLEBAR 0xffff0009L
#define WC_MLE 0xffff000AL
#define WC_SPINBUTTON 0xffff0020L
#define WC_CONTAINER 0xffff0025L
#define WC_SLIDER 0xffff0026L
#define WC_VALUESET 0xffff0027L
#define WC_NOTEBOOK 0xffff0028L
#else
/* The number itself is cast to a string pointer so that it fits the PCSZ class parameter of
   WinCreateWindow. No text lies behind it: code that takes a class name has to compare the value
   with these constants before it reads a character. */
#define WC_FRAME ((PSZ)0xffff0001L)
#define WC_COMBOBOX ((PSZ)0xffff0002L)
#define WC_BUTTON ((PSZ)0xffff0003L)
#define WC_MENU ((PSZ)0xffff0004L)
#define WC_STATIC ((PSZ)0xffff0005L)
#define WC_ENTRYFIELD ((PSZ)0xffff0006L)
#define WC_LISTBOX ((PSZ)0xffff0007L)
#define WC_SCROLLBAR ((PSZ)0xffff0008L)
#define WC_TITLEBAR ((PSZ)0xffff0009L)
#define WC_MLE ((PSZ)0xffff000AL)
#define WC_SPINBUTTON ((PSZ)0xffff0020L)
#define WC_CONTAINER ((PSZ)0xffff0025L)
#define WC_SLIDER ((PSZ)0xffff0026L)
#define WC_VALUESET ((PSZ)0xffff0027L)
#define WC_NOTEBOOK ((PSZ)0xffff0028L)
#endif

/* Special window handles. */
#define HWND_DESKTOP 1
/* These small values share the type HWND with real windows, so a live window must not be given a
   handle from 1 to 4, or the two could not be told apart. */
#define HWND_OBJECT 2
/* HWND_TOP and HWND_BOTTOM are places in the z-order, meant for an hwndInsertBehind argument
   rather than as windows to act on. */
#define HWND_TOP 3
#define HWND_BOTTOM 4

/* Window styles. */
#define WS_VISIBLE 0x80000000L
/* The WS_ bits all lie at 0x00010000 or above, and the styles of the control classes below all lie
   under it. One flStyle can therefore carry both: WS_VISIBLE | BS_DEFAULT is 0x80000400. A new
   control style has to stay in the low 16 bits to keep that so. */
#define WS_DISABLED 0x40000000L
#define WS_CLIPCHILDREN 0x20000000L
#define WS_CLIPSIBLINGS 0x10000000L
#define WS_PARENTCLIP 0x08000000L
#define WS_SAVEBITS 0x04000000L
#define WS_SYNCPAINT 0x02000000L
#define WS_MINIMIZED 0x01000000L
#define WS_MAXIMIZED 0x00800000L
#define WS_ANIMATE 0x00400000L
#define WS_GROUP 0x00010000L
#define WS_TABSTOP 0x00020000L
#define WS_MULTISELECT 0x00040000L

/* Class styles. */
#define CS_MOVENOTIFY 0x00000001L
#define CS_SIZEREDRAW 0x00000004L
#define CS_HITTEST 0x00000008L
#define CS_PUBLIC 0x00000010L
#define CS_FRAME 0x00000020L
/* From here on the class styles have the same bits as the window styles of the same name
   (0x20000000 is also WS_CLIPCHILDREN), so they can be merged into a window's style without
   translation. The low CS_ bits have no such twin and would collide with control styles. */
#define CS_CLIPCHILDREN 0x20000000L
#define CS_CLIPSIBLINGS 0x10000000L
#define CS_PARENTCLIP 0x08000000L
#define CS_SAVEBITS 0x04000000L
#define CS_SYNCPAINT 0x02000000L

/* Frame creation flags. */
#define FCF_TITLEBAR 0x00000001L
#define FCF_SYSMENU 0x00000002L
#define FCF_MENU 0x00000004L
#define FCF_SIZEBORDER 0x00000008L
#define FCF_MINBUTTON 0x00000010L
#define FCF_MAXBUTTON 0x00000020L
/* Both button bits together, 0x10 | 0x20. A nonzero result of flags & FCF_MINMAX says only that at
   least one button is wanted; compare with FCF_MINMAX to learn that both are. */
#define FCF_MINMAX 0x00000030L
#define FCF_VERTSCROLL 0x00000040L
#define FCF_HORZSCROLL 0x00000080L
#define FCF_DLGBORDER 0x00000100L
#define FCF_BORDER 0x00000200L
#define FCF_SHELLPOSITION 0x00000400L
#define FCF_TASKLIST 0x00000800L
#define FCF_NOBYTEALIGN 0x00001000L
#define FCF_NOMOVEWITHOWNER 0x00002000L
#define FCF_ICON 0x00004000L
#define FCF_ACCELTABLE 0x00008000L

/* Frame styles. */
#define FS_ICON 0x00000001L
/* The FS_ bits repeat many of the FCF_ names with other values, so the two sets cannot be mixed:
   0x0800 is FS_SIZEBORDER here but FCF_TASKLIST above, and FCF_ICON is 0x4000 where FS_ICON is 1. */
#define FS_ACCELTABLE 0x00000002L
#define FS_SHELLPOSITION 0x00000004L
#define FS_TASKLIST 0x00000008L
#define FS_NOBYTEALIGN 0x00000010L
#define FS_NOMOVEWITHOWNER 0x00000020L
#define FS_SYSMODAL 0x00000040L
#define FS_DLGBORDER 0x00000080L
#define FS_BORDER 0x00000100L
#define FS_SCREENALIGN 0x00000200L
#define FS_MOUSEALIGN 0x00000400L
#define FS_SIZEBORDER 0x00000800L

/* Frame control IDs. */
#define FID_SYSMENU 0x8002
/* Frame control IDs share their numbers with the SC_ commands (0x8003 is FID_TITLEBAR and also
   SC_MAXIMIZE), so a value has to be read by where it came from. All have the top bit of a 16-bit
   word set and turn negative when held in a SHORT. */
#define FID_TITLEBAR 0x8003
#define FID_MINMAX 0x8004
#define FID_MENU 0x8005
#define FID_VERTSCROLL 0x8006
#define FID_HORZSCROLL 0x8007
#define FID_CLIENT 0x8008

/* Dialog IDs. */
#define DID_OK 1
#define DID_CANCEL 2
/* The three DID_ values equal MBID_OK, MBID_CANCEL and MBID_ERROR, so results of a dialog and of a
   message box can be tested alike. The error is 65535 in a ULONG, not 0xffffffff, so a comparison
   with -1 misses it. */
#define DID_ERROR 0xffff

/* WinSetWindowPos flags. */
#define SWP_SIZE 0x0001
/* Each bit switches on one part of the request. Without SWP_MOVE the x and y arguments are
   ignored, without SWP_SIZE cx and cy, and without SWP_ZORDER the hwndInsertBehind. */
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000
#define SWP_FOCUSACTIVATE 0x2000
#define SWP_FOCUSDEACTIVATE 0x4000

/* Window data indices. */
#define QWL_USER 0
/* Negative indices name the system's own words of a window, while 0 and up are byte offsets into
   the cbWindowData area that its class asked for. The prefix tells the accessor: QWS_ goes with
   the UShort call, QWL_ with the ULong calls, QWP_ with the Ptr calls. */
#define QWS_ID (-1)
#define QWL_STYLE (-2)
/* A procedure address is pointer-sized, so it needs WinQueryWindowPtr and WinSetWindowPtr; the
   ULong calls carry 32 bits and would cut it short on a 64-bit machine. */
#define QWP_PFNWP (-3)
#define QWL_HMQ (-4)

/* WinQueryWindow relations. */
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

/* Presentation parameters (WM_PRESPARAMCHANGED names the one that changed). */
#define PP_FONTNAMESIZE 1L

/* Window messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ADJUSTWINDOWPOS 0x0008
#define WM_SETWINDOWPARAMS 0x000A
#define WM_QUERYWINDOWPARAMS 0x000B
#define WM_HITTEST 0x000C
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETSELECTION 0x0010
#define WM_PRESPARAMCHANGED 0x001E
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
/* WinGetMsg answers FALSE when it takes this message, which is what ends the usual message loop. */
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
#define WM_VSCROLL 0x0031
#define WM_HSCROLL 0x0032
/* The next few messages are not listed in numeric order. Look through the whole list before giving
   a new message a number, since a duplicate would compile without complaint as long as no switch
   uses both. */
#define WM_INITDLG 0x003B
#define WM_CONTROLPOINTER 0x0038
#define WM_QUERYDLGCODE 0x003A
#define WM_MATCHMNEMONIC 0x0037
#define WM_FORMATFRAME 0x0041
#define WM_FOCUSCHANGE 0x0045
#define WM_MINMAXFRAME 0x0046
#define WM_CALCFRAMERECT 0x004A
#define WM_ERASEBACKGROUND 0x004F
/* Mouse messages run without a gap from 0x0070 to 0x0079, so a first and last filter can select
   them as one range. Each button has three in the order down, up, double click: button n starts at
   0x0071 + 3 * (n - 1), which gives 0x0077 for button 3. */
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A
#define WM_MOUSEWHEEL 0x007C
#define WM_BEGINDRAG 0x0420
/* A program's own messages start here. Every system and control message in this header lies below
   it, the highest being WM_BEGINDRAG at 0x0420, and new ones have to stay below it too. */
#define WM_USER 0x1000

/* WM_SYSCOMMAND commands. */
#define SC_SIZE 0x8000
#define SC_MOVE 0x8001
#define SC_MINIMIZE 0x8002
#define SC_MAXIMIZE 0x8003
#define SC_CLOSE 0x8004
#define SC_NEXT 0x8005
#define SC_APPMENU 0x8006
#define SC_SYSMENU 0x8007
#define SC_RESTORE 0x8008
#define SC_TASKMANAGER 0x8011

/* WM_COMMAND sources. */
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

/* WM_QUERYDLGCODE answers. */
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_SCROLLBAR 0x0080
#define DLGC_MENU 0x0100
#define DLGC_TABONCLICK 0x0200
#define DLGC_MLE 0x0400

/* WM_CHAR key flags. */
#define KC_NONE 0x0000
/* These are bits that occur together in one WM_CHAR. KC_CHAR and KC_VIRTUALKEY say which of the
   character and the virtual key are valid, so test them before using either; a press is told by
   the absence of KC_KEYUP. KC_NONE is 0 and cannot be tested with &. */
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100
#define KC_DEADKEY 0x0200
#define KC_COMPOSITE 0x0400
#define KC_INVALIDCOMP 0x0800

/* Virtual keys. */
#define VK_BUTTON1 0x01
/* No key has the number 0, and the session recorder relies on it: a vk of 0 means that the event
   carries only a character. */
#define VK_BUTTON2 0x02
#define VK_BUTTON3 0x03
#define VK_BREAK 0x04
#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
/* Shift+Tab has a key number of its own. The recorder folds it back into the plain key, so a
   VK_BACKTAB event becomes VK_TAB with shift set and is written as a Shift combo even if the
   event's shift flag was clear. */
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
/* Shift, Ctrl, Alt, AltGraf and the three lock keys are left out of a recording, because the keys
   they modify already carry their effect. A new modifier key would have to be added to the
   recorder's IsModifierKey, or each press of it would be handled as a key of its own. */
#define VK_SHIFT 0x09
#define VK_CTRL 0x0A
#define VK_ALT 0x0B
#define VK_ALTGRAF 0x0C
#define VK_PAUSE 0x0D
#define VK_CAPSLOCK 0x0E
#define VK_ESC 0x0F
/* Space is the one virtual key that the recorder still takes as typed text, so that words and the
   spaces between them stay on one line of the script. */
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_PRINTSCRN 0x19
#define VK_INSERT 0x1A
#define VK_DELETE 0x1B
#define VK_SCRLLOCK 0x1C
#define VK_NUMLOCK 0x1D
/* Enter on the keypad differs from VK_NEWLINE, the main one. The recorder writes both as
   VK_NEWLINE, so a replay does not tell them apart. */
#define VK_ENTER 0x1E
#define VK_SYSRQ 0x1F
/* Function keys are consecutive, so Fn is VK_F1 + n - 1: F5 is 0x20 + 4 = 0x24. */
#define VK_F1 0x20
#define VK_F2 0x21
#define VK_F3 0x22
#define VK_F4 0x23
#define VK_F5 0x24
#define VK_F6 0x25
#define VK_F7 0x26
#define VK_F8 0x27
#define VK_F9 0x28
#define VK_F10 0x29
#define VK_F11 0x2A
#define VK_F12 0x2B

/* Alarms and message boxes. */
#define WA_WARNING 0
#define WA_NOTE 1
#define WA_ERROR 2
#define MB_OK 0x0000
/* The lowest hex digit is the set of buttons, the next one the icon, and the higher bits are
   single flags. Zero stands for a default in each group, as with MB_OK and MB_NOICON, so it can be
   found only by masking the group and comparing. */
#define MB_OKCANCEL 0x0001
#define MB_YESNO 0x0004
#define MB_NOICON 0x0000
/* Icons are numbers in their digit and not bits: MB_ICONASTERISK, 0x30, contains both 0x10 and
   0x20. Compare style & 0x00F0 with the constant; testing a single bit would take an asterisk for
   a question mark. */
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_DEFBUTTON1 0x0000
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000
#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ERROR 0xffff

/* Error severities and error numbers. */
#define SEVERITY_NOERROR 0x0000
/* A severity fills the upper half of an ERRORID and a PMERR_ number the lower half, so
   SEVERITY_ERROR with PMERR_INVALID_HWND is 0x00081001. ERRORIDSEV and ERRORIDERROR take it apart
   again. */
#define SEVERITY_WARNING 0x0004
#define SEVERITY_ERROR 0x0008
#define SEVERITY_SEVERE 0x000C
#define SEVERITY_UNRECOVERABLE 0x0010
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HMQ 0x1002
#define PMERR_PARAMETER_OUT_OF_RANGE 0x1003
#define PMERR_WINDOW_LOCK_UNDERFLOW 0x1004
#define PMERR_INVALID_HAB 0x1022
#define PMERR_NOT_IN_A_PM_SESSION 0x1016
#define PMERR_INVALID_FLAG 0x1019
#define PMERR_INVALID_PARAMETERS 0x1208
#define PMERR_INVALID_STRING_PARM 0x100B
#define PMERR_INVALID_HPTR 0x100C
#define PMERR_RESOURCE_NOT_FOUND 0x100A
#define PMERR_NO_MSG_QUEUE 0x1010
#define PMERR_WINDOW_NOT_LOCKED 0x1007
#define PMERR_INVALID_PARM 0x100D
#define PMERR_INSUFFICIENT_MEMORY 0x1015
#define PMERR_INVALID_HPS 0x207F
#define PMERR_MSG_QUEUE_ALREADY_EXISTS 0x1011

/* Kernel return codes. */
#define NO_ERROR 0
/* Zero is success for the calls that return an APIRET, the reverse of those that return a BOOL.
   Compare the result with NO_ERROR rather than using it as a truth value. */
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INVALID_MODULE 95
#define ERROR_RESOURCE_NOT_FOUND 1812
#define ERROR_NOT_ENOUGH_MEMORY 8

/* Resource types. */
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_MENU 3
#define RT_DIALOG 4
#define RT_STRING 5
#define RT_DLGINCLUDE 16

/* System colours. */
#define SYSCLR_SHADOWHILITEBGND (-50L)
/* System colours are consecutive from -50 to -10 and so stay clear of the CLR_ indices, -3 to 15.
   One LONG colour argument can thus take either kind, and a table of system colours can be indexed
   by value + 50: SYSCLR_WINDOW is entry 30. */
#define SYSCLR_SHADOWHILITEFGND (-49L)
#define SYSCLR_SHADOWTEXT (-48L)
#define SYSCLR_ENTRYFIELD (-47L)
#define SYSCLR_MENUDISABLEDTEXT (-46L)
#define SYSCLR_MENUHILITE (-45L)
#define SYSCLR_MENUHILITEBGND (-44L)
#define SYSCLR_PAGEBACKGROUND (-43L)
#define SYSCLR_FIELDBACKGROUND (-42L)
#define SYSCLR_BUTTONLIGHT (-41L)
#define SYSCLR_BUTTONMIDDLE (-40L)
#define SYSCLR_BUTTONDARK (-39L)
#define SYSCLR_BUTTONDEFAULT (-38L)
#define SYSCLR_TITLEBOTTOM (-37L)
#define SYSCLR_SHADOW (-36L)
#define SYSCLR_ICONTEXT (-35L)
#define SYSCLR_DIALOGBACKGROUND (-34L)
#define SYSCLR_HILITEFOREGROUND (-33L)
#define SYSCLR_HILITEBACKGROUND (-32L)
#define SYSCLR_INACTIVETITLETEXTBGND (-31L)
#define SYSCLR_ACTIVETITLETEXTBGND (-30L)
#define SYSCLR_INACTIVETITLETEXT (-29L)
#define SYSCLR_ACTIVETITLETEXT (-28L)
#define SYSCLR_OUTPUTTEXT (-27L)
#define SYSCLR_WINDOWSTATICTEXT (-26L)
#define SYSCLR_SCROLLBAR (-25L)
#define SYSCLR_BACKGROUND (-24L)
#define SYSCLR_ACTIVETITLE (-23L)
#define SYSCLR_INACTIVETITLE (-22L)
#define SYSCLR_MENU (-21L)
#define SYSCLR_WINDOW (-20L)
#define SYSCLR_WINDOWFRAME (-19L)
#define SYSCLR_MENUTEXT (-18L)
#define SYSCLR_WINDOWTEXT (-17L)
#define SYSCLR_TITLETEXT (-16L)
#define SYSCLR_ACTIVEBORDER (-15L)
#define SYSCLR_INACTIVEBORDER (-14L)
#define SYSCLR_APPWORKSPACE (-13L)
#define SYSCLR_HELPBACKGROUND (-12L)
#define SYSCLR_HELPTEXT (-11L)
#define SYSCLR_HELPHILITE (-10L)

/* Colour indices of the default colour table. */
#define CLR_DEFAULT (-3L)
/* Three indices are negative and 0 is a real colour, so a colour argument has to stay signed and 0
   cannot stand for "none given". */
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

/* WinDrawText flags. */
#define DT_LEFT 0x0000
/* DT_LEFT and DT_TOP are 0, the absence of the other alignments in their direction. Left alignment
   is recognised by neither DT_CENTER nor DT_RIGHT being set, not by testing DT_LEFT. */
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000

/* WinDrawBorder flags. */
#define DB_PATCOPY 0x0000
#define DB_PATINVERT 0x0001
#define DB_DESTINVERT 0x0002
#define DB_AREAMIXMODE 0x0003
/* Mask for the drawing mode, which is a number from 0 to 3 and not a set of bits: DB_AREAMIXMODE,
   3, would otherwise look like DB_PATINVERT and DB_DESTINVERT together. The flags after it are
   independent bits. */
#define DB_ROP 0x0007
#define DB_INTERIOR 0x0008
#define DB_AREAATTRS 0x0010
#define DB_STANDARD 0x0100
#define DB_DLGBORDER 0x0200

/* Text box points. */
#define TXTBOX_TOPLEFT 0
/* These are indices into the aptlPoints array of GpiQueryTextBox. TXTBOX_COUNT is the length of an
   array that holds them all, 5 for the indices 0 to 4. */
#define TXTBOX_BOTTOMLEFT 1
#define TXTBOX_TOPRIGHT 2
#define TXTBOX_BOTTOMRIGHT 3
#define TXTBOX_CONCAT 4
#define TXTBOX_COUNT 5

/* The values agree with FALSE and TRUE, so the Gpi functions declared as BOOL below can be tested
   either way. */
#define GPI_ERROR 0L
#define GPI_OK 1L

/* Button control. */
#define BS_PUSHBUTTON 0L
#define BS_CHECKBOX 1L
#define BS_AUTOCHECKBOX 2L
#define BS_RADIOBUTTON 3L
#define BS_AUTORADIOBUTTON 4L
#define BS_3STATE 5L
#define BS_AUTO3STATE 6L
#define BS_USERBUTTON 7L
/* Mask for the kind of button, which is a number in the lowest digit; the other styles are bits
   above it. BS_AUTOCHECKBOX | BS_DEFAULT is 0x0402, and masking gives 2. Without the mask,
   BS_RADIOBUTTON (3) would pass a bit test for BS_CHECKBOX (1). */
#define BS_PRIMARYSTYLES 0x000FL
#define BS_HELP 0x0100L
#define BS_SYSCOMMAND 0x0200L
#define BS_DEFAULT 0x0400L
#define BS_NOPOINTERFOCUS 0x0800L
#define BS_NOBORDER 0x1000L
#define BS_NOCURSORSELECT 0x2000L
#define BS_AUTOSIZE 0x4000L
#define BM_CLICK 0x0120
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124
#define BM_SETCHECK 0x0125
#define BM_SETDEFAULT 0x0126
/* Notification codes are unique only within one class of control: 1 is also LN_SELECT,
   CBN_EFCHANGE and SLN_CHANGE. A WM_CONTROL handler has to look at the control's ID before it
   reads the code. */
#define BN_CLICKED 1
#define BN_DBLCLICKED 2
#define BN_PAINT 3

/* Static control. */
#define SS_TEXT 0x0001L
/* The SS_ kinds are numbers, so SS_ICON (3) is not SS_TEXT with SS_GROUPBOX. They stay in the low
   byte because a text control keeps DT_ flags in the same style word. */
#define SS_GROUPBOX 0x0002L
#define SS_ICON 0x0003L
#define SS_BITMAP 0x0004L
#define SS_FGNDRECT 0x0005L
#define SS_HALFTONERECT 0x0006L
#define SS_BKGNDRECT 0x0007L
#define SS_FGNDFRAME 0x0008L
#define SS_HALFTONEFRAME 0x0009L
#define SS_BKGNDFRAME 0x000AL
#define SS_SYSICON 0x000BL
#define SS_AUTOSIZE 0x0040L
/* Picks the drawing flags out of a static control's style, from DT_CENTER (0x0100) to DT_WORDBREAK
   (0x4000). SS_TEXT | DT_CENTER is 0x0101, and masking leaves 0x0100. The low byte is excluded
   because it holds the SS_ kind, so DT_ flags below 0x0100, such as DT_UNDERSCORE, cannot be given
   this way; DT_ERASERECT lies outside too. */
#define DT_MASK 0x7F00L

/* Entry field. */
#define ES_LEFT 0x00000000L
#define ES_CENTER 0x00000001L
#define ES_RIGHT 0x00000002L
#define ES_AUTOSCROLL 0x00000004L
#define ES_MARGIN 0x00000008L
#define ES_AUTOTAB 0x00000010L
#define ES_READONLY 0x00000020L
#define ES_COMMAND 0x00000040L
#define ES_UNREADABLE 0x00000080L
#define ES_AUTOSIZE 0x00000200L
#define EM_QUERYCHANGED 0x0140
#define EM_QUERYSEL 0x0141
#define EM_SETSEL 0x0142
#define EM_SETTEXTLIMIT 0x0143
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define EM_SETINSERTMODE 0x014C
#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_MEMERROR 0x0010
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

/* Multi-line entry field. */
#define MLS_WORDWRAP 0x00000001L
#define MLS_BORDER 0x00000002L
#define MLS_VSCROLL 0x00000004L
#define MLS_HSCROLL 0x00000008L
#define MLS_READONLY 0x00000010L
#define MLS_IGNORETAB 0x00000020L
#define MLM_SETTEXTLIMIT 0x01B0
#define MLM_QUERYTEXTLIMIT 0x01B1
#define MLM_SETFORMATRECT 0x01B2
#define MLM_QUERYFORMATRECT 0x01B3
#define MLM_SETWRAP 0x01B4
#define MLM_QUERYWRAP 0x01B5
#define MLM_SETTABSTOP 0x01B6
#define MLM_QUERYTABSTOP 0x01B7
#define MLM_SETREADONLY 0x01B8
#define MLM_QUERYREADONLY 0x01B9
#define MLM_QUERYCHANGED 0x01BA
#define MLM_SETCHANGED 0x01BB
#define MLM_QUERYLINECOUNT 0x01BC
#define MLM_CHARFROMLINE 0x01BD
#define MLM_LINEFROMCHAR 0x01BE
#define MLM_QUERYLINELENGTH 0x01BF
#define MLM_QUERYTEXTLENGTH 0x01C0
#define MLM_SETSEL 0x01C1
#define MLM_QUERYSEL 0x01C2
#define MLM_QUERYSELTEXT 0x01C3
#define MLFQS_MINMAXSEL 0
#define MLFQS_MINSEL 1
#define MLFQS_MAXSEL 2
#define MLFQS_ANCHORSEL 3
#define MLFQS_CURSORSEL 4
#define MLM_INSERT 0x01C8
#define MLM_DELETE 0x01C9
#define MLM_CUT 0x01D0
#define MLM_COPY 0x01D1
#define MLM_PASTE 0x01D2
#define MLM_CLEAR 0x01D3
#define MLM_QUERYUNDO 0x01D4
#define MLM_UNDO 0x01D5
#define MLM_RESETUNDO 0x01D6
#define MLFUNDO_UNDO 0x0001
#define MLFUNDO_REDO 0x0002
#define MLN_OVERFLOW 0x0001
#define MLN_PIXHORZOVERFLOW 0x0002
#define MLN_PIXVERTOVERFLOW 0x0003
#define MLN_TEXTOVERFLOW 0x0004
#define MLN_VSCROLL 0x0005
#define MLN_HSCROLL 0x0006
#define MLN_CHANGE 0x0007
#define MLN_SETFOCUS 0x0008
#define MLN_KILLFOCUS 0x0009

/* List box. */
#define LS_MULTIPLESEL 0x00000001L
#define LS_OWNERDRAW 0x00000002L
#define LS_NOADJUSTPOS 0x00000004L
#define LS_HORZSCROLL 0x00000008L
#define LS_EXTENDEDSEL 0x00000010L
/* Several of these share a value, so the meaning depends on the message: -1 is no selection in one
   answer and the end of the list in an insertion, and -3 is both LIT_ERROR and LIT_SORTDESCENDING.
   They are negative, but SHORT1FROMMR yields a USHORT: -1 comes back as 65535 and does not equal
   LIT_NONE until it is cast to SHORT. */
#define LIT_MEMERROR (-1)
#define LIT_ERROR (-3)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)
#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163
#define LM_SELECTITEM 0x0164
#define LM_QUERYSELECTION 0x0165
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168
#define LM_SETITEMHANDLE 0x0169
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E
#define LSS_CASESENSITIVE 0x0001
#define LSS_PREFIX 0x0002
#define LSS_SUBSTRING 0x0004
#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

/* Combination box. */
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0004L
#define CBM_SHOWLIST 0x0170
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172
#define CBN_EFCHANGE 1
#define CBN_EFSCROLL 2
#define CBN_MEMERROR 3
#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7
#define CBID_LIST 0x029A
#define CBID_EDIT 0x029B

/* Spin button. */
#define SPBS_ALLCHARACTERS 0x00000000L
/* The zero styles name defaults: a spin button without SPBS_NUMERICONLY takes all characters, and
   one without SPBS_MASTER is a servant. */
#define SPBS_NUMERICONLY 0x00000001L
#define SPBS_READONLY 0x00000002L
#define SPBS_MASTER 0x00000010L
#define SPBS_SERVANT 0x00000000L
#define SPBS_JUSTDEFAULT 0x00000000L
#define SPBS_JUSTLEFT 0x00000008L
#define SPBS_JUSTRIGHT 0x00000004L
/* Centred is the left and right bits together, 0x08 | 0x04. Mask with SPBS_JUSTCENTER and compare,
   or a centred field passes the test for left justification. */
#define SPBS_JUSTCENTER 0x0000000CL
#define SPBS_NOBORDER 0x00000020L
#define SPBS_FASTSPIN 0x00000100L
#define SPBS_PADWITHZEROS 0x00000080L
#define SPBM_OVERRIDESETLIMITS 0x0200
#define SPBM_QUERYLIMITS 0x0201
#define SPBM_SETTEXTLIMIT 0x0202
#define SPBM_SPINUP 0x0203
#define SPBM_SPINDOWN 0x0204
#define SPBM_QUERYVALUE 0x0205
#define SPBM_SETARRAY 0x0206
#define SPBM_SETLIMITS 0x0207
#define SPBM_SETCURRENTVALUE 0x0208
#define SPBM_SETMASTER 0x0209
#define SPBQ_UPDATEIFVALID 0
#define SPBQ_ALWAYSUPDATE 1
#define SPBQ_DONOTUPDATE 3
/* The notification codes carry on the numbering of the SPBM_ messages, which end at 0x0209. They
   are still codes inside a notification and not messages to send. */
#define SPBN_UPARROW 0x20A
#define SPBN_DOWNARROW 0x20B
#define SPBN_ENDSPIN 0x20C
#define SPBN_CHANGE 0x20D
#define SPBN_SETFOCUS 0x20E
#define SPBN_KILLFOCUS 0x20F

/* Slider. */
#define SLS_HORIZONTAL 0x00000000L
#define SLS_VERTICAL 0x00000001L
#define SLS_CENTER 0x00000000L
/* SLS_BOTTOM and SLS_LEFT are the same bit, as are SLS_TOP and SLS_RIGHT and the two pairs of
   button positions. SLS_VERTICAL decides which reading holds, so look at it first. The home
   positions differ: right is 0x0200 and top 0x0400. */
#define SLS_BOTTOM 0x00000002L
#define SLS_TOP 0x00000004L
#define SLS_LEFT 0x00000002L
#define SLS_RIGHT 0x00000004L
#define SLS_SNAPTOINCREMENT 0x00000008L
#define SLS_BUTTONSBOTTOM 0x00000010L
#define SLS_BUTTONSTOP 0x00000020L
#define SLS_BUTTONSLEFT 0x00000010L
#define SLS_BUTTONSRIGHT 0x00000020L
#define SLS_OWNERDRAW 0x00000040L
#define SLS_READONLY 0x00000080L
#define SLS_RIBBONSTRIP 0x00000100L
#define SLS_HOMEBOTTOM 0x00000000L
#define SLS_HOMETOP 0x00000400L
#define SLS_HOMELEFT 0x00000000L
#define SLS_HOMERIGHT 0x00000200L
#define SLS_PRIMARYSCALE1 0x00000000L
#define SLS_PRIMARYSCALE2 0x00000800L
#define SLM_ADDDETENT 0x0369
#define SLM_QUERYDETENTPOS 0x036A
#define SLM_QUERYSCALETEXT 0x036B
#define SLM_QUERYSLIDERINFO 0x036C
#define SLM_QUERYTICKPOS 0x036D
#define SLM_QUERYTICKSIZE 0x036E
#define SLM_REMOVEDETENT 0x036F
#define SLM_SETSCALETEXT 0x0370
#define SLM_SETSLIDERINFO 0x0371
#define SLM_SETTICKSIZE 0x0372
#define SLN_CHANGE 1
#define SLN_SLIDERTRACK 2
#define SLN_SETFOCUS 3
#define SLN_KILLFOCUS 4
#define SMA_SHAFTDIMENSIONS 0x0000
#define SMA_SHAFTPOSITION 0x0001
#define SMA_SLIDERARMDIMENSIONS 0x0002
#define SMA_SLIDERARMPOSITION 0x0003
/* A second group that starts at 0 again. The first four SMA_ values choose what is asked or set,
   and these two say in which unit an arm position is given, so they belong in different halves of
   a message parameter. */
#define SMA_RANGEVALUE 0x0000
#define SMA_INCREMENTVALUE 0x0001

/* Value set. */
#define VS_BITMAP 0x0001L
#define VS_ICON 0x0002L
#define VS_TEXT 0x0004L
#define VS_RGB 0x0008L
#define VS_COLORINDEX 0x0010L
#define VS_BORDER 0x0020L
#define VS_ITEMBORDER 0x0040L
#define VS_SCALEBITMAPS 0x0080L
#define VS_RIGHTTOLEFT 0x0100L
#define VS_OWNERDRAW 0x0200L
/* The VIA_ item attributes have the values of the VS_ styles of the same name, so a value set's
   style and an item's attribute for the same content are the same bit. */
#define VIA_BITMAP 0x0001
#define VIA_ICON 0x0002
#define VIA_TEXT 0x0004
#define VIA_RGB 0x0008
#define VIA_COLORINDEX 0x0010
#define VM_QUERYITEM 0x0375
#define VM_QUERYITEMATTR 0x0376
#define VM_QUERYMETRICS 0x0377
#define VM_QUERYSELECTEDITEM 0x0378
#define VM_SELECTITEM 0x0379
#define VM_SETITEM 0x037A
#define VM_SETITEMATTR 0x037B
#define VM_SETMETRICS 0x037C
#define VN_SELECT 120
#define VN_ENTER 121
#define VN_SETFOCUS 125
#define VN_KILLFOCUS 126

/* Container. */
#define CCS_EXTENDSEL 0x00000001L
#define CCS_MULTIPLESEL 0x00000002L
#define CCS_SINGLESEL 0x00000004L
#define CCS_AUTOPOSITION 0x00000008L
#define CCS_VERIFYPOINTERS 0x00000010L
#define CCS_READONLY 0x00000020L
#define CCS_MINIRECORDCORE 0x00000040L
#define CM_ALLOCRECORD 0x0332
#define CM_FREERECORD 0x0336
#define CM_INSERTRECORD 0x0340
#define CM_QUERYRECORD 0x0342
#define CM_QUERYRECORDEMPHASIS 0x0344
#define CM_REMOVERECORD 0x0347
#define CM_SETRECORDEMPHASIS 0x034A
#define CMA_FIRST 0x0010
#define CMA_LAST 0x0020
#define CMA_END 0x0040
#define CMA_NEXT 0x0100
#define CMA_PREV 0x0200
/* Record states are bits and a record can have both at once, so test each with &. They appear in
   flRecordAttr of a record and in fEmphasisMask of a notification. */
#define CRA_SELECTED 0x00000001L
#define CRA_CURSORED 0x00000004L
#define CN_EMPHASIS 4
#define CN_ENTER 5
#define CN_SETFOCUS 8
#define CN_KILLFOCUS 9
/* The small CMA_ values are reused by message: 1 is CMA_TOP as a z-order, CMA_ITEMORDER in a query
   and CMA_FREE in a removal, and 2 is CMA_BOTTOM or CMA_INVALIDATE. Only the larger ones, from
   0x0010 up, differ from one another throughout. */
#define CMA_TOP 0x0001
#define CMA_BOTTOM 0x0002
#define CMA_ITEMORDER 0x0001
#define CMA_FREE 0x0001
#define CMA_INVALIDATE 0x0002

/* Notebook. */
#define BKS_BACKPAGESBR 0x00000001L
/* One bit for each corner, then one for each side with the major tabs. The shape, binding and text
   alignment styles that follow have a zero default, which shows only as the absence of the
   alternatives. */
#define BKS_BACKPAGESBL 0x00000002L
#define BKS_BACKPAGESTR 0x00000004L
#define BKS_BACKPAGESTL 0x00000008L
#define BKS_MAJORTABRIGHT 0x00000010L
#define BKS_MAJORTABLEFT 0x00000020L
#define BKS_MAJORTABTOP 0x00000040L
#define BKS_MAJORTABBOTTOM 0x00000080L
#define BKS_SQUARETABS 0x00000000L
#define BKS_ROUNDEDTABS 0x00000100L
#define BKS_POLYGONTABS 0x00000200L
#define BKS_SOLIDBIND 0x00000000L
#define BKS_SPIRALBIND 0x00000400L
#define BKS_STATUSTEXTLEFT 0x00000000L
#define BKS_STATUSTEXTRIGHT 0x00001000L
#define BKS_STATUSTEXTCENTER 0x00002000L
#define BKS_TABTEXTLEFT 0x00000000L
#define BKS_TABTEXTRIGHT 0x00004000L
#define BKS_TABTEXTCENTER 0x00008000L
#define BKA_ALL 0x0001
#define BKA_SINGLE 0x0002
#define BKA_TAB 0x0004
/* BKA_ values are distinct only within the argument they are meant for. Here 4 is both BKA_TAB and
   BKA_FIRST, 2 is BKA_SINGLE and BKA_LAST, and 0x0100 further down is BKA_AUTOPAGESIZE and
   BKA_PAGEBUTTON. Do not combine values from different groups. */
#define BKA_FIRST 0x0004
#define BKA_LAST 0x0002
#define BKA_NEXT 0x0008
#define BKA_PREV 0x0010
#define BKA_TOP 0x0020
#define BKA_STATUSTEXTON 0x0001
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100
#define BKA_END 0x0200
#define BKA_MAJORTAB 0x0001
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0100
/* The ten notebook colour selectors come in pairs, the odd one for a colour index and the next
   even one for a colour, so the lowest bit tells how the accompanying value is to be read. */
#define BKA_BACKGROUNDPAGECOLORINDEX 0x0001
#define BKA_BACKGROUNDPAGECOLOR 0x0002
#define BKA_BACKGROUNDMAJORCOLORINDEX 0x0003
#define BKA_BACKGROUNDMAJORCOLOR 0x0004
#define BKA_BACKGROUNDMINORCOLORINDEX 0x0005
#define BKA_BACKGROUNDMINORCOLOR 0x0006
#define BKA_FOREGROUNDMAJORCOLORINDEX 0x0007
#define BKA_FOREGROUNDMAJORCOLOR 0x0008
#define BKA_FOREGROUNDMINORCOLORINDEX 0x0009
#define BKA_FOREGROUNDMINORCOLOR 0x000A
/* Cast an answer to LONG before comparing it with this. LONGFROMMR gives a ULONG, and where a C
   long has 64 bits 0xFFFFFFFF becomes 4294967295 in the comparison, not -1. */
#define BOOKERR_INVALID_PARAMETERS (-1L)
#define BKM_CALCPAGERECT 0x0353
#define BKM_DELETEPAGE 0x0354
#define BKM_INSERTPAGE 0x0355
#define BKM_INVALIDATETABS 0x0356
#define BKM_TURNTOPAGE 0x0357
#define BKM_QUERYPAGECOUNT 0x0358
#define BKM_QUERYPAGEID 0x0359
#define BKM_QUERYPAGEDATA 0x035A
#define BKM_QUERYPAGEWINDOWHWND 0x035B
#define BKM_QUERYTABBITMAP 0x035C
#define BKM_QUERYTABTEXT 0x035D
#define BKM_SETDIMENSIONS 0x035E
#define BKM_SETPAGEDATA 0x035F
#define BKM_SETPAGEWINDOWHWND 0x0360
#define BKM_SETSTATUSLINETEXT 0x0361
#define BKM_SETTABBITMAP 0x0362
#define BKM_SETTABTEXT 0x0363
#define BKM_SETNOTEBOOKCOLORS 0x0364
#define BKM_QUERYPAGESTYLE 0x0365
#define BKM_QUERYSTATUSLINETEXT 0x0366
#define BKN_PAGESELECTED 130
#define BKN_NEWPAGESIZE 131
#define BKN_HELP 132
#define BKN_PAGEDELETED 133

/* ------------------------------------------------------------- types, API */
#ifndef RC_INVOKED

#include <stddef.h>
#include <stdint.h>

typedef void VOID;
typedef void *PVOID;
typedef PVOID *PPVOID;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef unsigned char BYTE;
typedef BYTE *PBYTE;
typedef int16_t SHORT;
typedef uint16_t USHORT;
/* Fixed at 32 bits, because a C long is 64 bits wide on many 64-bit systems. Structures and packed
   messages depend on the width, so programs should use these names and not long for anything that
   passes through the API. */
typedef int32_t LONG;
typedef uint32_t ULONG;
/* A full 32-bit integer, not the C++ bool: a nonzero value other than TRUE survives assignment, so
   test for nonzero rather than for equality with TRUE. */
typedef uint32_t BOOL;
typedef ULONG *PULONG;
typedef LONG *PLONG;
typedef USHORT *PUSHORT;
typedef BOOL *PBOOL;
typedef char *PSZ;
typedef const char *PCSZ;
/* An untyped pointer, so a buffer of any character or byte type can be passed without a cast. The
   price is that the compiler does not notice a pointer to something else entirely. */
typedef PVOID PCH;
typedef ULONG APIRET;
typedef ULONG ERRORID;

/* Handles name a slot and a generation; a stale handle fails cleanly. */
typedef ULONG LHANDLE;
/* All handle types are one integer type, so passing an HPS where an HWND belongs compiles without
   a warning. They are 32 bits wide whatever the size of a pointer, and cannot be dereferenced. */
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HPS;
typedef LHANDLE HMODULE;
typedef LHANDLE HPOINTER;

/* System pointers (WinQuerySysPointer). */
#define SPTR_ARROW 1
/* These are identifiers for WinQuerySysPointer, not handles. WinSetPointer needs the HPOINTER
   which that call answers. */
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_SIZE 4
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9
typedef LHANDLE HBITMAP;
typedef HWND *PHWND;

/* Pointer-sized, since a message may carry an address. Use the MPFROM and FROMMP macros further
   down to put numbers in and take them out; they fix how each width is extended and cut. */
typedef void *MPARAM;
typedef MPARAM *PMPARAM;
typedef void *MRESULT;
typedef MRESULT *PMRESULT;
typedef MRESULT (*PFNWP)(HWND, ULONG, MPARAM, MPARAM);

typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL, *PPOINTL;

/* The bottom edge comes before the top because y grows upwards from the lower left corner, so yTop
   is normally the larger value. The right and top edges lie just outside, which makes the width
   xRight - xLeft. The four LONGs also read as two POINTLs, lower left and then upper right. */
typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL, *PRECTL;

typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG, *PQMSG;

/* Height comes before width and y before x, the reverse of the arguments of WinSetWindowPos. Set
   the fields by name, as a positional initialiser in the usual order would swap them. */
typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP, *PSWP;

/* Sizes are in the units of the presentation space they were queried from, so they hold for that
   space and its current font. Lines of text are normally spaced by lMaxBaselineExt +
   lExternalLeading, as the external leading is not part of the character's height. */
typedef struct _FONTMETRICS {
  CHAR szFamilyname[32];
  CHAR szFacename[32];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  SHORT sNominalPointSize;
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  LONG lMatch;
} FONTMETRICS, *PFONTMETRICS;

/* What accompanies BKN_PAGESELECTED. */
typedef struct _PAGESELECTNOTIFY {
  HWND hwndBook;
  /* Page IDs are the values BKM_INSERTPAGE answered, not positions in the notebook, so they stay
     the same when other pages are inserted or removed. */
  ULONG ulPageIdCur;
  ULONG ulPageIdNew;
} PAGESELECTNOTIFY, *PPAGESELECTNOTIFY;

/* The buffer of BKM_QUERYTABTEXT and BKM_QUERYSTATUSLINETEXT. */
typedef struct _BOOKTEXT {
  /* The memory belongs to the caller, who sets pString and textLen before sending the message. */
  PSZ pString;
  ULONG textLen;
} BOOKTEXT, *PBOOKTEXT;

/* Dialog templates, laid out byte for byte as the resource compiler writes them. */
#pragma pack(push, 2)
typedef struct _DLGTITEM {
  /* With 2-byte packing an item is exactly 30 bytes: six words, the style at offset 12, then seven
     more words. Natural alignment would pad it to 32, and each item after the first in an array
     would be read from the wrong place. */
  USHORT fsItemStatus;
  USHORT cChildren;
  USHORT cchClassName;
  /* An offset in bytes from the start of the template and not from this item, as are offText,
     offPresParams and offCtlData. This lets a template be used wherever it is loaded. */
  USHORT offClassName;
  USHORT cchText;
  USHORT offText;
  ULONG flStyle;
  /* Position and size are in dialog units, which depend on the font. WinMapDlgPoints converts them
     to window coordinates. */
  SHORT x;
  SHORT y;
  SHORT cx;
  SHORT cy;
  USHORT id;
  USHORT offPresParams;
  USHORT offCtlData;
} DLGTITEM, *PDLGTITEM;

typedef struct _DLGTEMPLATE {
  /* The length of the whole template, strings and data included. It and the offsets are 16 bits
     wide, so a template cannot exceed 65535 bytes. */
  USHORT cbTemplate;
  USHORT type;
  USHORT codepage;
  USHORT offadlgti;
  USHORT fsTemplateStatus;
  USHORT iItemFocus;
  USHORT coffPresParams;
  /* Declared with one element but followed in memory by the rest of the items. The array begins at
     offset 14, right after seven words, thanks to the packing; sizeof(DLGTEMPLATE) is 14 + 30 = 44
     and so covers only the first item. */
  DLGTITEM adlgti[1];
} DLGTEMPLATE, *PDLGTEMPLATE;
#pragma pack(pop)

/* Control data of the slider and the value set. */
typedef struct _SLDCDATA {
  /* Set to the size of the structure, 12 bytes here and 8 for VSCDATA, by whoever fills it in.
     Both are passed as pCtlData when the control is created. */
  ULONG cbSize;
  USHORT usScale1Increments;
  USHORT usScale1Spacing;
  USHORT usScale2Increments;
  USHORT usScale2Spacing;
} SLDCDATA, *PSLDCDATA;

typedef struct _VSCDATA {
  ULONG cbSize;
  USHORT usRowCount;
  USHORT usColumnCount;
} VSCDATA, *PVSCDATA;

/* Container records: the container allocates them (CM_ALLOCRECORD), the program fills
 * them in and inserts them (CM_INSERTRECORD). */
typedef struct _TREEITEMDESC {
  HBITMAP hbmExpanded;
  HBITMAP hbmCollapsed;
  HPOINTER hptrExpanded;
  HPOINTER hptrCollapsed;
} TREEITEMDESC, *PTREEITEMDESC;

/* A program that asked CM_ALLOCRECORD for extra bytes finds them right behind this structure,
   usually by declaring its own structure with a RECORDCORE as first member. A record made
   elsewhere has no such room and does not belong in a container. */
typedef struct _RECORDCORE {
  ULONG cb;
  ULONG flRecordAttr;
  POINTL ptlIcon;
  /* Links the records of one allocation, so that several can be filled in by walking the chain and
     then inserted with one message. */
  struct _RECORDCORE *preccNextRecord;
  PSZ pszIcon;
  HPOINTER hptrIcon;
  HPOINTER hptrMiniIcon;
  HBITMAP hbmBitmap;
  HBITMAP hbmMiniBitmap;
  PTREEITEMDESC pTreeItemDesc;
  /* The text fields hold pointers and not characters. The strings have to outlive their use by the
     container, so a local buffer that goes out of scope would leave a dangling pointer. */
  PSZ pszText;
  PSZ pszName;
  PSZ pszTree;
} RECORDCORE, *PRECORDCORE;

typedef struct _RECORDINSERT {
  ULONG cb;
  /* Either a record to insert behind or one of CMA_FIRST and CMA_END cast to a pointer, so compare
     it with those before following it. */
  PRECORDCORE pRecordOrder;
  PRECORDCORE pRecordParent;
  ULONG fInvalidateRecord;
  ULONG zOrder;
  /* The number of records in the chain that starts at the one passed with the message; it has to
     match the links in preccNextRecord. */
  ULONG cRecordsInsert;
} RECORDINSERT, *PRECORDINSERT;

/* What accompanies CN_EMPHASIS and CN_ENTER. */
typedef struct _NOTIFYRECORDEMPHASIS {
  HWND hwndCnr;
  PRECORDCORE pRecord;
  ULONG fEmphasisMask;
} NOTIFYRECORDEMPHASIS, *PNOTIFYRECORDEMPHASIS;

/* Not interchangeable with NOTIFYRECORDEMPHASIS: fKey stands where that one has its record. Choose
   the structure by the notification code before casting the message parameter. */
typedef struct _NOTIFYRECORDENTER {
  HWND hwndCnr;
  ULONG fKey;
  PRECORDCORE pRecord;
} NOTIFYRECORDENTER, *PNOTIFYRECORDENTER;

/* Packing of words into longs. */
#define MAKEUSHORT(l, h) ((USHORT)(((USHORT)(BYTE)(l)) | ((USHORT)(BYTE)(h)) << 8))
/* Each half is cut to 16 bits before joining, so a negative low word cannot spill into the high
   one: MAKELONG(-1, 2) is 0x0002FFFF. The shift is done unsigned because a high word of 0x8000 or
   more would not fit a signed LONG. */
#define MAKELONG(l, h) ((LONG)(((ULONG)(USHORT)(l)) | ((ULONG)(USHORT)(h)) << 16))
#define MAKEULONG(l, h) ((ULONG)(((ULONG)(USHORT)(l)) | ((ULONG)(USHORT)(h)) << 16))
#define LOUCHAR(w) ((UCHAR)(w))
/* Cuts to 16 bits first, so bits above the word do not matter: both 0x1234 and 0xAB1234 give 0x12. */
#define HIUCHAR(w) ((UCHAR)((USHORT)(w) >> 8))
#define LOUSHORT(l) ((USHORT)((ULONG)(l)))
#define HIUSHORT(l) ((USHORT)(((ULONG)(l)) >> 16))

/* Message parameters: pointer-sized, so page data and pointers travel whole. */
#define MPVOID ((MPARAM)0L)
#define MPFROMP(p) ((MPARAM)(p))
/* Goes through uintptr_t because a handle is narrower than a pointer on a 64-bit machine; the
   upper half becomes zero. */
#define MPFROMHWND(hwnd) ((MPARAM)(uintptr_t)(HWND)(hwnd))
#define MPFROMCHAR(ch) ((MPARAM)(uintptr_t)(USHORT)(ch))
/* A negative value is not sign-extended: MPFROMSHORT(-1) is 0xFFFF. The receiver gets a USHORT
   from SHORT1FROMMP and has to cast it to SHORT to see -1 again. */
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
/* The first argument takes the low half: MPFROM2SHORT(3, 5) is 0x00050003, which SHORT1FROMMP
   reads as 3 and SHORT2FROMMP as 5. */
#define MPFROM2SHORT(s1, s2) ((MPARAM)(uintptr_t)MAKEULONG(s1, s2))
/* The word comes lowest and the two bytes above it: MPFROMSH2CH(5, 0x41, 0x02) is 0x02410005. Read
   them back with SHORT1FROMMP, CHAR3FROMMP and CHAR4FROMMP. */
#define MPFROMSH2CH(s, uch1, uch2) ((MPARAM)(uintptr_t)MAKEULONG(s, MAKEUSHORT(uch1, uch2)))
/* Sign-extends to pointer width, whereas MPFROMULONG fills with zeros. On a 64-bit machine
   MPFROMLONG(-1) and MPFROMULONG(0xFFFFFFFF) therefore differ as MPARAMs, though LONGFROMMP gives
   the same 32 bits for both. Compare extracted values, not raw parameters. */
#define MPFROMLONG(l) ((MPARAM)(intptr_t)(LONG)(l))
#define MPFROMULONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define CHAR2FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 8))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
/* Yields a ULONG in spite of its name and drops everything above 32 bits. Cast to LONG for a
   signed value, and use PVOIDFROMMP for a pointer. */
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))
#define MRVOID ((MRESULT)0L)
#define MRFROMP(p) ((MRESULT)(p))
/* Results follow the same rules as message parameters: a short is zero-extended, a LONG
   sign-extended, and the extracting macros answer unsigned types. */
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2) ((MRESULT)(uintptr_t)MAKEULONG(s1, s2))
#define MRFROMLONG(l) ((MRESULT)(intptr_t)(LONG)(l))
#define MRFROMULONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))

/* The cast keeps the low 16 bits, so 0x00081001 gives 0x1001, PMERR_INVALID_HWND; the shift in
   ERRORIDSEV gives 8, SEVERITY_ERROR. */
#define ERRORIDERROR(errid) ((USHORT)(errid))
#define ERRORIDSEV(errid) ((USHORT)((errid) >> 16))

/* Anchor blocks, queues and errors. */
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
/* Comes after WinInitialize, whose HAB it needs, and before any window is created;
   WinDestroyMsgQueue and WinTerminate undo the two steps in reverse order. */
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);
HAB WinQueryAnchorBlock(HWND hwnd);
ERRORID WinGetLastError(HAB hab);

/* Classes and windows. */
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData,
                     PVOID pPresParams);
/* Answers the frame and stores the client window through phwndClient. The FCF_ flags are passed by
   address, unlike the styles, so they need a variable. */
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
/* The buffer size counts the terminating zero, so to read a whole text allocate
   WinQueryWindowTextLength + 1 bytes. */
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
HWND WinQueryWindow(HWND hwnd, LONG cmd);
/* Arguments whose SWP_ bit is missing from fl are ignored and can be 0. Several changes made in
   one call take effect together. */
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndNewFocus);
HWND WinQueryFocus(HWND hwndDesktop);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG lIdentifier, BOOL fLoad);
BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
HPOINTER WinQueryPointer(HWND hwndDesktop);
/* Converts the points in place. A RECTL can be mapped by passing it as two points with a count of
   2. */
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);

/* Rectangles. */
BOOL WinCopyRect(HAB hab, PRECTL prclDst, const RECTL *prclSrc);
BOOL WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
BOOL WinIsRectEmpty(HAB hab, const RECTL *prcl);

/* Messages. */
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
/* Returns before the message is handled, unlike WinSendMsg, which waits for the answer. A pointer
   in mp1 or mp2 therefore has to stay valid after the caller has gone on, which rules out its
   local variables. */
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
/* Does not wait for a message. With PM_NOREMOVE the message stays queued, so a loop that only
   peeks will see the same one again. */
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

/* Timers. */
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
/* Takes the same window and timer ID that started the timer, since the ID alone is unique only
   within a window. */
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

/* Painting. */
BOOL WinInvalidateRect(HWND hwnd, const RECTL *prcl, BOOL fIncludeChildren);
BOOL WinUpdateWindow(HWND hwnd);
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
/* Pairs with WinBeginPaint, taking the HPS that it answered. Beginning the paint validates the
   update region; a WM_PAINT handler that skips it leaves the region invalid and is asked to paint
   again. */
BOOL WinEndPaint(HPS hps);
HPS WinGetPS(HWND hwnd);
/* For a space from WinGetPS only; one from WinBeginPaint goes back through WinEndPaint. */
BOOL WinReleasePS(HPS hps);
BOOL WinFillRect(HPS hps, const RECTL *prcl, LONG lColor);
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack, ULONG flCmd);
BOOL WinDrawBorder(HPS hps, const RECTL *prcl, LONG cx, LONG cy, LONG clrFore, LONG clrBack, ULONG flCmd);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints);

/* Dialogs. */
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
ULONG WinProcessDlg(HWND hwndDlg);
/* Loads the dialog, runs it until WinDismissDlg and destroys it, answering the value given to
   WinDismissDlg. Use WinLoadDlg and WinProcessDlg separately when the controls have to be read
   afterwards, and then destroy the window yourself. */
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);

/* Feedback. */
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);
/* Text comes before caption here, whereas the harness's messageBox hook and the trace's msgbox
   take the caption or title first. All are plain strings, so a swapped pair compiles. */
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

/* Kernel services. */
APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb);
/* Takes the address that DosGetResource stored through ppb, not a pointer moved along inside the
   resource. */
APIRET DosFreeResource(PVOID pb);
APIRET DosBeep(ULONG ulFrequency, ULONG ulDuration);

#endif /* RC_INVOKED */
#endif /* OS2_H */
