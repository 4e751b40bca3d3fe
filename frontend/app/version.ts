/** The product version shown in the inspector inside the desktop host. */
export const APP_VERSION = "0.64.0";
