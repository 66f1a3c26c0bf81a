/* folvex.h - dialog, control and window IDs of FOLVEX, shared by the resource
 * script (folvex.rc) and the program. */
#ifndef FOLVEX_H
#define FOLVEX_H

/* Resources of the frame window. */
#define ID_RESOURCE 1
#define ID_ICON 1
#define ID_DLGINCLUDE 1

/* Child windows of the client. */
#define ID_NOTEBOOK 10

/* Page 1 */
#define DLG_PAGE1 1000
#define EF_PAGE1 1001
#define MLE_PAGE1_TOP 1002
#define MLE_PAGE1_BOTTOM 1003
#define PB_PAGE1_UNDO 1004
#define PB_PAGE1_HELP 1005
#define ST_PAGE1_ENTRY 1006

/* Page 2A */
#define DLG_PAGE2A 2100
#define EF_PAGE2A 2101
#define CNR_PAGE2A 2102
#define GB_PAGE2A 2103
#define RB_PAGE2A_1 2104
#define RB_PAGE2A_2 2105
#define RB_PAGE2A_3 2106
#define PB_PAGE2A_UNDO 2107
#define PB_PAGE2A_HELP 2108
#define ST_PAGE2A_ENTRY 2109

/* Page 2B */
#define DLG_PAGE2B 2200
#define EF_PAGE2B 2201
#define SPB_PAGE2B_1 2202
#define SPB_PAGE2B_2 2203
#define SPB_PAGE2B_3 2204
#define SPB_PAGE2B_4 2205
#define SPB_PAGE2B_5 2206
#define CB_PAGE2B 2207
#define GB_PAGE2B 2208
#define CK_PAGE2B_1 2209
#define CK_PAGE2B_2 2210
#define CK_PAGE2B_3 2211
#define CK_PAGE2B_4 2212
#define CK_PAGE2B_5 2213
#define CK_PAGE2B_6 2214
#define ST_PAGE2B_ENTRY 2215
#define PB_PAGE2B_UNDO 2216
#define PB_PAGE2B_HELP 2217

/* Page 3 */
#define DLG_PAGE3 3000
#define EF_PAGE3 3001
#define LB_PAGE3 3002
#define MLE_PAGE3 3003
#define SLD_PAGE3 3004
#define VSET_PAGE3 3005
#define ST_PAGE3_ENTRY 3006
#define PB_PAGE3_UNDO 3007
#define PB_PAGE3_HELP 3008

#endif /* FOLVEX_H */
