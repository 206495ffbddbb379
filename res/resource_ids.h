// Numeric ids of the resources the program carries. Shared by the resource
// script and the code, so it holds nothing but defines.
#pragma once

#define IDR_DOWNLOADER 100
// A branded copy's record (branding.ini's bytes), added to a copy by /brand:.
#define IDR_BRANDING 110

#define IDR_BUTTON_A 201
#define IDR_BUTTON_B 202
#define IDR_BUTTON_C 203
#define IDR_BUTTON_D 204
#define IDR_BUTTON_E 205
#define IDR_BUTTON_F 206
#define IDR_BUTTON_G 207
#define IDR_BUTTON_H 208
#define IDR_BUTTON_I 209

#define IDR_LOADING 301
#define IDR_NOTICE 302
#define IDR_WITHDRAWN 303

#define IDR_ICON_7 401
#define IDR_ICON_XP 402
#define IDR_ICON_10 403
#define IDR_ICON_11 404
#define IDR_ICON_INFO 405
#define IDR_ICON_DEFAULT 406

#define IDR_MENU 501
#define IDR_MENU_HOT 502
#define IDR_MINIMIZE 503
#define IDR_MINIMIZE_HOT 504
#define IDR_CLOSE 505
#define IDR_CLOSE_HOT 506
#define IDR_RETRY 507
#define IDR_DOWNLOAD_ALL 508
#define IDR_ABOUT_CLOSE 509
#define IDR_LOGO 510

#define IDI_APP 1
