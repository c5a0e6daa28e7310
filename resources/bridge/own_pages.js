/* The page bridge for the program's own pages: the web channel client and the app object are defined in a
   document of the page folder (a file in it whose name ends in .html) and in no other. The program puts the
   folder's path (a JSON string ending in a slash) and the bridge scripts where the two markers stand. The path is
   compared decoded, as the engine gives it once it has resolved "." and ".." in the address. */
(function (folder) {
    'use strict';

    var path;
    try {
        path = decodeURIComponent(location.pathname);
    } catch (error) {
        return;
    }
    if (location.protocol !== 'file:' || location.host !== '' || path.indexOf(folder) !== 0
        || path.length <= folder.length + 5 || path.slice(-5) !== '.html')
        return;

    /* @bridge@ */
})(/* @folder@ */);
