/* Ids of the program's resources and of the control panel's controls.
   Read by the resource compiler (kelvane.rc) and by C++ alike, so only plain
   #define lines with integer literals: no casts, no C++ syntax. */
#ifndef KELVANE_RESOURCE_IDS_H
#define KELVANE_RESOURCE_IDS_H

/* The program's icon (group icon resource). */
#define IDI_KELVANE 32512

/* Control panel buttons. */
#define IDC_REDRAW 1
#define IDC_PAUSE 1047
#define IDC_ZOOM_IN 1048
#define IDC_ZOOM_OUT 1049
#define IDC_PAN_MORE 1050
#define IDC_PAN_LESS 1051

/* Controls that are never addressed (stored as the 16-bit id 0xFFFF). */
#define IDC_STATIC (-1)

#endif
