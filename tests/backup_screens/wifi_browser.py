#!/usr/bin/python3
"""A real browser on the Wi-Fi backup page: headless Chromium opens the
address the phone shows, takes a screenshot in a phone-sized and in a
desktop-sized window, downloads the backup through the page's link, sends
a file too large for a backup, uploads a file through the page's form and
sends it once more while the phone asks about the first.

    wifi_browser.py URL DOWNLOAD_DIR UPLOAD_FILE TOO_LARGE_FILE SHOT_DIR

Prints "downloaded NAME" for the file that arrived, "refused TEXT" with the
reason the page gives for each refused file, and "uploaded" once the page
came back after the upload; exits non-zero on any failure. The test
program that starts it serves the page and checks the rest.
"""
import os
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import StaleElementReferenceException, WebDriverException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait


def browser(download_dir, profile_dir):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    options.add_argument("--headless=new")
    # Chromium's sandbox cannot start as root (a container's usual user).
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    for flag in ("--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"):
        options.add_argument(flag)
    options.add_argument("--user-data-dir=" + profile_dir)
    options.add_experimental_option("prefs", {
        "download.default_directory": download_dir,
        "download.prompt_for_download": False,
        "safebrowsing.enabled": False,
    })
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": download_dir})
    driver.set_page_load_timeout(60)
    return driver


def wait_for_download(download_dir, seconds=30):
    end = time.time() + seconds
    while time.time() < end:
        names = [n for n in os.listdir(download_dir) if not n.endswith(".crdownload")]
        if names:
            return names[0]
        time.sleep(0.1)
    raise RuntimeError("no download arrived")


def shot(driver, width, height, path):
    # The window grows to the whole page, so that one picture shows all of it.
    driver.set_window_size(width, height)
    inner = driver.execute_script("return window.innerHeight")
    full = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(width, height + max(0, full - inner))
    time.sleep(0.3)
    driver.save_screenshot(path)


def gone(element):
    """Whether the page that held element was replaced. While Chromium is
    replacing it, it can answer that the node no longer belongs to the
    document instead of calling the element stale; both mean it is gone."""
    def replaced(_):
        try:
            element.is_enabled()
            return False
        except StaleElementReferenceException:
            return True
        except WebDriverException as e:
            if "does not belong to the document" in str(e):
                return True
            raise
    return replaced


def send_file(driver, path):
    driver.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(path)
    form = driver.find_element(By.TAG_NAME, "form")
    driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
    # The phone answers with a page once it has the whole request.
    WebDriverWait(driver, 120).until(gone(form))


def refused(driver, shot_path):
    """The page of a refused file: its reason, and the way back to the form."""
    reason = WebDriverWait(driver, 30).until(
        expected_conditions.presence_of_element_located((By.CSS_SELECTOR, "section p"))).text
    driver.save_screenshot(shot_path)
    print("refused", reason, flush=True)
    driver.find_element(By.CSS_SELECTOR, "a.button").click()
    WebDriverWait(driver, 30).until(expected_conditions.presence_of_element_located((By.TAG_NAME, "form")))


def main():
    url, download_dir, upload_file, too_large_file, shot_dir = sys.argv[1:6]
    with tempfile.TemporaryDirectory(prefix="pelun-chromium-") as profile_dir:
        driver = browser(download_dir, profile_dir)
        try:
            driver.get(url)
            WebDriverWait(driver, 30).until(expected_conditions.presence_of_element_located((By.TAG_NAME, "form")))
            # The stylesheet and the pictures arrived.
            WebDriverWait(driver, 30).until(lambda d: d.execute_script(
                "return [...document.images].every(i => i.complete && i.naturalWidth > 0)"
                " && getComputedStyle(document.body).maxWidth !== 'none'"))
            shot(driver, 390, 844, os.path.join(shot_dir, "page-phone.png"))
            shot(driver, 1280, 800, os.path.join(shot_dir, "page-desktop.png"))

            driver.find_element(By.CSS_SELECTOR, "a.button").click()
            print("downloaded", wait_for_download(download_dir), flush=True)

            send_file(driver, too_large_file)
            refused(driver, os.path.join(shot_dir, "refused-too-large.png"))

            send_file(driver, upload_file)
            # The phone answers with the page again once the upload ended.
            WebDriverWait(driver, 30).until(expected_conditions.presence_of_element_located((By.TAG_NAME, "form")))
            print("uploaded", flush=True)

            # The phone asks about that file now, and takes no other.
            send_file(driver, upload_file)
            refused(driver, os.path.join(shot_dir, "refused-question-open.png"))
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
