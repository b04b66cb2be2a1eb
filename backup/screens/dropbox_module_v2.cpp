/*
 * The second Dropbox client `pelun-dropbox-module_v2`: the operations,
 * state, globals, files, credentials and alerts of the first client (see
 * dropbox_module.h), with the request paths of the service's second API,
 * the OAuth version "2.0" announced, and an authorisation page of the
 * authorisation-code kind. The app does not load it; it stands beside the
 * first client for a later move to the newer API.
 *
 * Such a page returns to the callback with a code and the state sent to it,
 * never with an "oauth_token", so the end that the first client watches for
 * never comes. This client therefore also takes the return to the callback:
 * it checks the state against the one it sent and exchanges the code at the
 * token path for the access token.
 */
#include "backup/screens/dropbox_module.h"

namespace backup::screens {

DropboxPaths dropbox_v2_paths() {
    DropboxPaths p;
    p.oauth_version = "2.0";
    p.request_token = "/2/oauth/request_token";
    p.authorize = "/oauth2/authorize";
    p.access_token = "/oauth2/token";
    p.metadata = "/2/files/get_metadata/sandbox/";
    p.search = "/2/files/search/sandbox";
    p.search_photos = "/2/files/search/sandbox/images";
    p.download = "/2/files/download/sandbox/";
    p.upload = "/2/files/upload/sandbox/";
    p.upload_photo = "/2/files/upload/sandbox/images/";
    p.delete_file = "/2/files/delete";
    p.code_grant = true;
    // The app key is read from the setting itself, not from the last connect.
    p.authorize_url = [](const std::string&, const std::string& state) {
        const DropboxSettings& s = dropbox_settings();
        return s.webHost + "/oauth2/authorize?redirect_uri=" + dropbox_escape(s.apiHost + "/", false) +
               "&client_id=" + dropbox_escape(s.consumerKey, false) + "&response_type=code&state=" + state;
    };
    return p;
}

} // namespace backup::screens
